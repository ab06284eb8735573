## Whole-call timing of tov_marchfront on 1024 x 1024 and 128 x 128 x 128
## images, open inside a false border: one seed in the middle or 100 seeds
## at random, constant speed or a smoothly varying speed with pixel noise,
## plane and spherical wave. Type 2 (the same call without the marching:
## conversions, border scan, outputs and masking) shows what the gateway
## itself costs. Best of 3.
##   octave-cli --norc --no-history --quiet bench/bench_tov_marchfront.m [build-dir]
1;
addpath (fileparts (mfilename ("fullpath")));
use_build ();
tov__startup (1);

function [speed, mask, seed] = scene (sz, seeds, varying)
  d = numel (sz);
  mask = false (sz);
  inner = arrayfun (@(s) 2:s-1, sz, "UniformOutput", false);
  mask(inner{:}) = true;
  speed = ones (sz, "single");
  if (varying)
    grids = cell (1, 3);
    [grids{1:d}] = ndgrid (arrayfun (@(s) 0:s-1, sz, "UniformOutput", false){:});
    if (d == 2)
      grids{3} = 0;
    endif
    rand ("seed", 7);
    speed = single (1.25 + 0.65 * sin (grids{1} / 37) .* cos (grids{2} / 53 + grids{3} / 29) ...
                    + 0.2 * (rand (sz) - 0.5));
  endif
  seed = false (sz);
  if (seeds == 1)
    mid = num2cell (floor (sz / 2) + 1);
    seed(mid{:}) = true;
  else
    rand ("seed", 8);
    for k = 1:seeds
      at = num2cell (2 + floor (rand (1, d) .* (sz - 2)));
      seed(at{:}) = true;
    endfor
  endif
endfunction

printf ("%-14s %5s %-8s %10s %10s %10s %9s\n", "image", "seeds", "speed", "plane s", "spheric s", "type 2 s", "Mpix/s");
for sz = {[1024 1024], [128 128 128]}
  for seeds = [1 100]
    for varying = [false true]
      [speed, mask, seed] = scene (sz{1}, seeds, varying);
      t = zeros (1, 3);
      for type = 0:2
        t(type + 1) = best_of (3, @() nthargout (1:3, @tov_marchfront, speed, mask, seed, type, [], [], []));
      endfor
      names = {"constant", "varying"};
      printf ("%-14s %5d %-8s %10.3f %10.3f %10.3f %9.2f\n", strjoin (arrayfun (@num2str, sz{1}, "UniformOutput", false), "x"), ...
              seeds, names{varying + 1}, t(1), t(2), t(3), numel (speed) / t(1) / 1e6);
    endfor
  endfor
endfor
