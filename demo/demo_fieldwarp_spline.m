## The swirl of the linear warp demo, through the spline warp as well, with
## the two results side by side and their difference.
function demo_fieldwarp_spline (outdir)
  N = 256;
  img = synthetic_image (N);
  sv = swirl_field (N, 2.5);
  lin = fieldwarp (img, sv);
  spl = fieldwarp_spline (img, sv);

  gap = ones (N, 8);
  imwrite (min (max ([lin, gap, spl], 0), 1), fullfile (outdir, "fieldwarp_spline_beside_linear.png"));
  d = abs (spl - lin);
  imwrite (d / max (max (d(:)), eps), fullfile (outdir, "fieldwarp_spline_difference.png"));
  printf ("fieldwarp_spline: the same %dx%d swirl, linear (left) and spline (right);\n", N, N);
  printf ("  they differ by up to %.3f, most along the checkerboard edges; spline result in [%.3f, %.3f]\n", ...
          max (d(:)), min (spl(:)), max (spl(:)));
  printf ("  fieldwarp_spline_beside_linear.png: the swirl warped linearly | with splines\n");
  printf ("  fieldwarp_spline_difference.png: where the two differ, brightest at the largest difference\n");
endfunction
