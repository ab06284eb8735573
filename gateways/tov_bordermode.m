## -*- texinfo -*-
## @deftypefn {} {@var{modes} =} tov_bordermode (@var{n})
## The image library's global boundary condition, repeated once for each of
## @var{n} image dimensions, as a 1-by-@var{n} cell array of names.
##
## The library pads images by mirroring with the edge sample repeated, so
## every entry is @qcode{"symmetric"}.  @var{n} is an integer scalar of any
## numeric class from 0 to 32; 0 gives a 1-by-0 cell array.  Start the
## library with @code{tov__startup (1)} first.
##
## @example
## tov__startup (1);
## tov_bordermode (2)
##   @result{} @{"symmetric", "symmetric"@}
## @end example
##
## Usage: MODES = tov_bordermode(N)
## @end deftypefn

%!test
%! tov__startup (1);
%! assert (tov_bordermode (3), {"symmetric", "symmetric", "symmetric"});
%! assert (size (tov_bordermode (0)), [1 0]);
%! tov__startup (0);

%!demo
%! tov__startup (1);
%! tov_bordermode (3)
%! tov__startup (0);
