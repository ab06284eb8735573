## -*- texinfo -*-
## @deftypefn {} {[@var{time}, @var{value}, @var{dist}] =} tov_marchfront (@var{speed}, @var{mask}, @var{seed}, @var{type}, @var{opt}, @var{seedprop}, @var{timeprop})
## Arrival times of a front that starts at the seed pixels and spreads
## through a mask, by fast marching on a 2-D or 3-D image of unit pixel
## spacing.
##
## @var{speed} (single) is the local speed of the front in pixels per unit
## of time; a pixel whose speed is not a positive finite number is never
## reached.  @var{mask} and @var{seed} are logical arrays of the same size
## whose whole outer border is false.  The front enters only pixels where
## @var{mask} is true and starts at every @var{seed} pixel inside the mask
## (seeds outside it are ignored), whatever the speed there.
##
## @var{type} chooses the wave: 0, first-order upwind fast marching (the
## usual plane-wave answer); 1, a spherical wave that remembers the seed
## each pixel was reached from and charges only for moving away from it: in
## open space at a constant speed @var{time} is the Euclidean distance to
## the nearest seed divided by the speed, but behind an obstacle it is the
## time of the obstacle's edge, not of the way round; 2, no marching (three
## zero arrays).  It is an integer scalar of any numeric class.
##
## @var{opt} is @code{[]} or an array of target pixels (non-zero): marching
## stops once every target inside the mask has its final time, and pixels
## not reached by then count as unreached.  @var{seedprop} and
## @var{timeprop} are both @code{[]} or both single arrays: the value each
## seed carries and its start time (finite at every seed; a seed keeps its
## start time even where another front would arrive earlier).  Without
## them the seeds inside the mask carry 1, 2, 3, @dots{} in column-major
## order and start at time 0.
##
## The outputs are single arrays of the size of @var{speed}: @var{time}, the
## arrival time (@code{Inf} where never reached, 0 outside the mask);
## @var{value}, the value carried from the seed the pixel was reached from;
## @var{dist}, the straight-line distance in pixels to that seed.  Both are
## NaN where the front never arrived, outside the mask included.  Pixels
## are settled in order of time, equal times in the order they were set,
## so results are reproducible bit for bit.
##
## Start the library with @code{tov__startup (1)} first.
##
## @example
## tov__startup (1);
## mask = false (64); mask(2:end-1, 2:end-1) = true;
## seed = false (64); seed(32, 32) = true;
## [t, v, d] = tov_marchfront (ones (64, "single"), mask, seed, 1, [], [], []);
## t(32, 40)
##   @result{} 8
## @end example
##
## Usage: [OUT1, OUT2, OUT3] = tov_marchfront(IN, MASK, SEED, TYPE, OPT, SEEDPROP, TIMEPROP)
## @end deftypefn

%!test
%! tov__startup (1);
%! mask = false (9); mask(2:end-1, 2:end-1) = true;
%! seed = false (9); seed(5, 5) = true;
%! [t, v, d] = tov_marchfront (ones (9, "single"), mask, seed, 0, [], [], []);
%! assert (t(5, 2:8), single ([3 2 1 0 1 2 3]));
%! assert (t(1, 1), single (0));
%! assert (v(5, 5), single (1));
%! tov__startup (0);
%!error <Wrong number of input arguments\.> tov_marchfront (1)
