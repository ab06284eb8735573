## Host arrays become library images without a copy, so converting a
## 4096 x 4096 array should cost what converting a 4 x 4 one does. Times
## the bridge through the test-only plug-in tov_probe, which converts its
## argument and reports the image's shape.
## Run from the repository root after a build:
##   octave-cli --norc --no-history --quiet bench/bench_image_bridge.m
addpath (fullfile (pwd, "build", "mex"));
addpath (fullfile (pwd, "build", "test-mex"));
addpath (fullfile (pwd, "bench"));
tov__startup (1);
small = rand (4);
big = rand (4096);
reps = 2000;
convert = @(x) tov_probe ("image", x);
t_small = best_of (5, @() arrayfun (@(k) convert (small), 1:reps, "UniformOutput", false)) / reps;
t_big = best_of (5, @() arrayfun (@(k) convert (big), 1:reps, "UniformOutput", false)) / reps;
t_copy = best_of (5, @() big + 0);
printf ("convert 4x4:       %8.2f us per call\n", 1e6 * t_small);
printf ("convert 4096x4096: %8.2f us per call (%.2fx the 4x4 call)\n", 1e6 * t_big, t_big / t_small);
printf ("one copy of the 4096x4096 array for comparison: %8.2f us\n", 1e6 * t_copy);
tov__startup (0);
