## Arrival times of a front from five seeds through a floor plan with walls,
## a pillar, a slow marsh and a closed room, and the partition of the floor
## by the seed each pixel was reached from.
function demo_tov_marchfront (outdir)
  N = 300;
  [C, R] = meshgrid (1:N, 1:N);
  mask = true (N);
  mask([1 N], :) = false;
  mask(:, [1 N]) = false;
  mask(100:102, 1:200) = false;                    # two walls with gaps
  mask(200:202, 110:N) = false;
  mask(hypot (R - 60, C - 220) < 25) = false;      # a pillar
  room = R >= 230 & R <= 280 & C >= 20 & C <= 80;  # a closed room
  mask(room & ! (R >= 233 & R <= 277 & C >= 23 & C <= 77)) = false;
  speed = ones (N, "single");
  marsh = hypot (R - 150, C - 150) < 40;
  speed(marsh) = 0.25;                             # four times slower

  seed = false (N);
  at = [30 30; 40 270; 150 40; 260 160; 290 290];
  seed(sub2ind ([N N], at(:, 1), at(:, 2))) = true;

  tov__startup (1);
  [t, v, ~] = tov_marchfront (speed, mask, seed, 0, [], [], []);  # all three outputs, always

  ## Arrival time in colour with a dark isochrone every 20 pixels of time;
  ## walls black, unreached pixels grey, the marsh a little paler.
  reached = isfinite (t) & mask;
  tmax = max (t(reached));
  idx = 1 + round (255 * double (t) / tmax);
  idx(! reached) = 1;
  times = ind2rgb (idx, jet (256));
  band = reached & mod (double (t), 20) < 1.2;
  times = shade (times, band, 0.35);
  times = shade (times, marsh & ! band, 0.8) + 0.2 * marsh;
  times = paint (times, ! mask, [0 0 0]);
  times = paint (times, mask & ! reached, [0.6 0.6 0.6]);

  ## The partition: one hue per seed, darker as the time grows.
  hue = mod (double (v) * 0.61803398875, 1);
  hue(! reached) = 0;
  value = 1 - 0.6 * double (t) / tmax;
  value(! reached) = 0.6;
  sat = 0.7 * reached;
  parts = hsv2rgb (cat (3, hue, sat, value));
  parts = paint (parts, ! mask, [0 0 0]);

  for k = 1:rows (at)
    for d = -3:3
      for p = [at(k, 1) + d, at(k, 2); at(k, 1), at(k, 2) + d]'
        times(p(1), p(2), :) = 1;
        parts(p(1), p(2), :) = 1;
      endfor
    endfor
  endfor

  name = "tov_marchfront_times_partition.png";
  imwrite (panels (min (max (times, 0), 1), parts), fullfile (outdir, name));
  printf ("tov_marchfront: %dx%d floor plan, 5 seeds, walls, a pillar, a marsh at speed 0.25 and a closed room; latest arrival %.1f, %d pixels unreached\n", ...
          N, N, tmax, nnz (mask & ! reached));
  printf ("  wrote %s (arrival time with an isochrone every 20 | the partition by seed)\n", name);
endfunction

function img = shade (img, where, factor)
  for c = 1:3
    plane = img(:, :, c);
    plane(where) *= factor;
    img(:, :, c) = plane;
  endfor
endfunction

function img = paint (img, where, rgb)
  for c = 1:3
    plane = img(:, :, c);
    plane(where) = rgb(c);
    img(:, :, c) = plane;
  endfor
endfunction
