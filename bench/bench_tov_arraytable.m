## Whole-call timing of tov_arraytable on 1024 x 1024 single positions and a
## table of 8 single images, every method, beside the same look-up written
## as vectorised M-code (index arithmetic on the stacked table; pchip and
## spline fitted to every pixel at once for the cubic methods), best of 3
## runs each, with the ratio and the largest difference between the two.
## Run from the repository root after a build:
##   octave-cli --norc --no-history --quiet bench/bench_tov_arraytable.m
1;
addpath (fullfile (pwd, "build", "mex"));
addpath (fileparts (mfilename ("fullpath")));

function out = look_up_mcode (pos, stack, method)
  K = numel (stack);
  S = reshape (cat (3, stack{:}), [], K);
  n = rows (S);
  u = double (pos(:));
  missing = isnan (u);
  u(missing) = 0;
  u = min (max (u, 0), K - 1);
  k = min (floor (u), K - 2);
  t = u - k;
  at = @(j) double (S((1:n)' + min (max (j, 0), K - 1) * n));
  switch (method)
    case "zoh"
      v = at (floor (u));
    case "linear"
      v = (1 - t) .* at (k) + t .* at (k + 1);
    case "4-cubic"
      fm1 = at (k - 1); f0 = at (k); f1 = at (k + 1); f2 = at (k + 2);
      v = f0 + 0.5 * t .* ((f1 - fm1) + t .* ((2 * fm1 - 5 * f0 + 4 * f1 - f2) ...
                                             + t .* (3 * (f0 - f1) + f2 - fm1)));
    otherwise
      if (strcmp (method, "3-cubic"))
        pp = pchip (0:K - 1, double (S));
      else
        pp = spline (0:K - 1, double (S));
      endif
      c = pp.coefs;
      row = (1:n)' + k * n;
      v = ((c(row, 1) .* t + c(row, 2)) .* t + c(row, 3)) .* t + c(row, 4);
  endswitch
  v(missing) = NaN;
  out = reshape (single (v), size (pos));
endfunction

side = 1024;
K = 8;
rand ("seed", 11);
pos = single (7.5 * rand (side) - 0.25);
stack = arrayfun (@(j) single (1000 * rand (side)), 1:K, "UniformOutput", false);
tov__startup (1);

printf ("%d x %d pixels, %d single images, positions in [-0.25, 7.25]\n", side, side, K);
printf ("method     tov_arraytable   M-code    ratio   largest difference\n");
for method = {"zoh", "linear", "4-cubic", "3-cubic", "bspline"}
  m = method{1};
  t_plugin = best_of (3, @() tov_arraytable (pos, [], stack, m));
  t_mcode = best_of (3, @() look_up_mcode (pos, stack, m));
  d = max (abs (double (tov_arraytable (pos, [], stack, m)(:)) - double (look_up_mcode (pos, stack, m)(:))));
  printf ("%-9s %9.1f ms %9.1f ms %7.1fx   %.3g\n", m, 1e3 * t_plugin, 1e3 * t_mcode, t_mcode / t_plugin, d);
endfor
