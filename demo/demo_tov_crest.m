## Peaks of a noisy picture of blobs: the upper envelope floods the picture
## from the top and merges the many small bumps of the noise into the blob
## next to them, so only the blobs keep a region of their own.
function demo_tov_crest (outdir)
  N = 256;
  rand ("seed", 12);
  randn ("seed", 12);
  [X, Y] = meshgrid (1:N, 1:N);
  img = zeros (N);
  blobs = 14;
  for k = 1:blobs
    cx = 20 + (N - 40) * rand ();
    cy = 20 + (N - 40) * rand ();
    r = 6 + 14 * rand ();
    img += (0.4 + 0.6 * rand ()) * exp (-((X - cx) .^ 2 + (Y - cy) .^ 2) / (2 * r ^ 2));
  endfor
  noisy = img + 0.04 * randn (N);

  tov__startup (1);
  depth = 0.15;
  [top, at, id] = tov_crest (noisy, 2, depth, 30);
  [~, ~, raw] = tov_crest (noisy, 2, 0, 0);
  regions = double (max (id(:)));

  ## One marker per region, on the first of its peak pixels.
  pk = find (at);
  [~, first] = unique (id(pk), "first");
  pk = pk(first);
  lo = min (noisy(:));
  hi = max (noisy(:));
  grey = (noisy - lo) / (hi - lo);
  marked = repmat (grey, [1 1 3]);
  [pr, pc] = ind2sub ([N N], pk);
  for d = -3:3
    for k = 1:numel (pk)
      for rc = [pr(k) + d, pc(k); pr(k), pc(k) + d]'
        if (all (rc >= 1 & rc <= N))
          marked(rc(1), rc(2), :) = reshape ([1 0.1 0.1], 1, 1, 3);
        endif
      endfor
    endfor
  endfor

  ## Regions in well-separated hues, darker where the picture is low.
  hue = mod (double (id) * 0.61803398875, 1);
  labels = hsv2rgb (cat (3, hue, 0.65 * ones (N), 0.35 + 0.65 * grey));
  envelope = (top - lo) / (hi - lo);

  picture = [marked, ones(N, 4, 3), repmat(min (max (envelope, 0), 1), [1 1 3]), ones(N, 4, 3), labels];
  imwrite (picture, fullfile (outdir, "tov_crest_peaks_envelope_regions.png"));
  printf ("tov_crest: %dx%d picture of %d noisy blobs; %d regional maxima in the noise, %d regions kept (depth %.2f, size 30)\n", ...
          N, N, blobs, double (max (raw(:))), regions, depth);
  printf ("  wrote tov_crest_peaks_envelope_regions.png (noisy picture with the peaks found in red | upper envelope | regions)\n");
endfunction
