## The image library's global boundary condition, as tov_bordermode reports
## it, applied to a picture: the picture beside itself extended by a quarter
## of its size on every side the way the library extends images.
function demo_tov_bordermode (outdir)
  tov__startup (1);
  modes = tov_bordermode (2);
  N = 128;
  img = synthetic_image (N);
  pad = N / 4;
  rows_ = extend (1 - pad:N + pad, N, modes{1});
  cols_ = extend (1 - pad:N + pad, N, modes{2});
  padded = zeros (numel (rows_), numel (cols_));
  ok_r = rows_ > 0;  ok_c = cols_ > 0;
  padded(ok_r, ok_c) = img(rows_(ok_r), cols_(ok_c));
  ## A thin frame marks where the picture itself ends.
  padded([pad pad + N + 1], pad:pad + N + 1) = 1;
  padded(pad:pad + N + 1, [pad pad + N + 1]) = 1;
  imwrite (panels (img, padded), fullfile (outdir, "tov_bordermode_extension.png"));
  printf ("tov_bordermode: the library extends images by \"%s\" along both dimensions\n", modes{1});
  printf ("  tov_bordermode_extension.png: a %dx%d picture | extended by %d pixels on every side that way (frame: the picture's edge)\n", ...
          N, N, pad);
endfunction

## Index k of an axis of n samples, taken inside by the named condition; 0
## for the zero condition outside.
function idx = extend (k, n, mode)
  switch (mode)
    case "symmetric"   # mirror, the edge sample repeated
      idx = mod (k - 1, 2 * n);
      idx(idx >= n) = 2 * n - 1 - idx(idx >= n);
      idx = idx + 1;
    case "replicate"
      idx = min (max (k, 1), n);
    case "circular"
      idx = mod (k - 1, n) + 1;
    otherwise          # zero
      idx = k;
      idx(k < 1 | k > n) = 0;
  endswitch
endfunction
