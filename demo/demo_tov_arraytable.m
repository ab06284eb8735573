## A focus stack read as a per-pixel look-up table: five copies of a
## picture, each blurred a little more, taken at focus positions 0 ... 4;
## a smooth position map says where each pixel reads the stack. Linear
## look-up beside 4-cubic, and where the two differ.
function demo_tov_arraytable (outdir)
  N = 256;
  img = synthetic_image (N);
  sigmas = [0.01 1 2 3.5 5];
  stack = cell (1, numel (sigmas));
  for k = 1:numel (sigmas)
    r = ceil (3 * sigmas(k));
    g = exp (-(-r:r) .^ 2 / (2 * sigmas(k) ^ 2));
    g /= sum (g);
    padded = img([ones(1, r), 1:N, N * ones(1, r)], [ones(1, r), 1:N, N * ones(1, r)]);
    stack{k} = single (conv2 (g, g, padded, "valid"));
  endfor

  ## In focus along a wavy band, out of focus away from it.
  [X, Y] = meshgrid (linspace (0, 1, N), linspace (0, 1, N));
  band = Y - 0.5 - 0.15 * sin (2 * pi * X);
  pos = single (min (4.4, 18 * abs (band) - 0.2));

  tov__startup (1);
  lin = tov_arraytable (pos, [], stack, "linear");
  cub = tov_arraytable (pos, [], stack, "4-cubic");
  diff = abs (double (cub) - double (lin));

  imwrite (panels (stack{1}, stack{end}, (pos + 0.2) / 4.6), fullfile (outdir, "tov_arraytable_sharpest_blurriest_positions.png"));
  imwrite (panels (min (max (lin, 0), 1), min (max (cub, 0), 1), min (20 * diff, 1)), ...
           fullfile (outdir, "tov_arraytable_linear_cubic_difference.png"));
  printf ("tov_arraytable: %dx%d picture in a stack of %d blurs, read at positions %.1f ... %.1f; linear and 4-cubic differ by up to %.3f\n", ...
          N, N, numel (stack), min (pos(:)), max (pos(:)), max (diff(:)));
  printf ("  tov_arraytable_sharpest_blurriest_positions.png: the sharpest image of the stack | the blurriest | the position each pixel reads (black -0.2, white 4.4)\n");
  printf ("  tov_arraytable_linear_cubic_difference.png: linear look-up | 4-cubic look-up | their difference, 20 times brighter\n");
endfunction
