## Linear displacement warp of a synthetic picture by a swirl.
function demo_fieldwarp (outdir)
  N = 256;
  img = synthetic_image (N);
  sv = swirl_field (N, 2.5);
  out = fieldwarp (img, sv);

  mag = hypot (sv(:, :, 1), sv(:, :, 2));
  imwrite (panels (img, mag / max (mag(:)), min (max (out, 0), 1)), ...
           fullfile (outdir, "fieldwarp_input_field_result.png"));
  printf ("fieldwarp: %dx%d picture swirled by up to %.1f pixels; result in [%.3f, %.3f]\n", ...
          N, N, max (mag(:)), min (out(:)), max (out(:)));
  printf ("  fieldwarp_input_field_result.png: the picture | how far the field moves each pixel | the warped picture\n");
endfunction
