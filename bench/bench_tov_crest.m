## Whole-call timing of tov_crest on 1024 x 1024 and 256 x 256 x 64 images of
## single, uint8 and uint16 data (smooth blobs under noise), with one and
## with three outputs, at the lowest and highest connectivity; a plain copy
## of the same array shows the floor of any call that returns a new array.
##   octave-cli --norc --no-history --quiet bench/bench_tov_crest.m [build-dir]
1;
addpath (fileparts (mfilename ("fullpath")));
use_build ();
tov__startup (1);

function img = blobs (sz)
  rand ("seed", 1212);
  d = numel (sz);
  img = 0.05 * rand (sz);
  grids = cell (1, d);
  [grids{:}] = ndgrid (arrayfun (@(s) 0:s-1, sz, "UniformOutput", false){:});
  for k = 1:40
    r2 = zeros (sz);
    for j = 1:d
      r2 += (grids{j} - rand () * sz(j)) .^ 2;
    endfor
    radius = 4 + 20 * rand ();
    img += (0.3 + 0.6 * rand ()) * exp (-r2 / (2 * radius ^ 2));
  endfor
  img = min (img, 1);
endfunction

function t = copy_time (a)
  t = Inf;
  for i = 1:5
    tic;
    b = a;
    b(1) = 0;   # forces Octave to copy the whole array
    t = min (t, toc);
  endfor
endfunction

classes = {"single", 0.04; "uint8", 10; "uint16", 2600};
for sz = {[1024 1024], [256 256 64]}
  field = blobs (sz{1});
  mpix = prod (sz{1}) / 1e6;
  for k = 1:rows (classes)
    cls = classes{k, 1};
    depth = classes{k, 2};
    switch (cls)
      case "single", img = single (field);
      case "uint8",  img = uint8 (255 * field);
      case "uint16", img = uint16 (65535 * field);
    endswitch
    t_copy = copy_time (img);
    for conn = [1 numel(sz{1})]
      t1 = best_of (3, @() tov_crest (img, conn, depth, 16));
      t3 = best_of (3, @() nthargout (1:3, @tov_crest, img, conn, depth, 16));
      printf ("%-13s %-6s conn %d  one output %7.1f ms (%5.1f Mpix/s)  three %7.1f ms  copy %5.1f ms\n", ...
              mat2str (sz{1}), cls, conn, 1e3 * t1, mpix / t1, 1e3 * t3, 1e3 * t_copy);
    endfor
  endfor
endfor
