## -*- texinfo -*-
## @deftypefn {} {@var{out} =} tov_arraytable (@var{pos}, @var{x}, @var{table}, @var{method})
## Read a stack of images as a per-pixel look-up table.
##
## @var{table} is a cell array of K images of one size (any real class,
## logical included), taken at the K strictly increasing finite positions
## in the real vector @var{x}; an empty @var{x} places them at 0, 1, @dots{},
## K-1.  @var{pos} is a real image of the same size: every pixel reads the
## table at its own position, interpolated along the stack with
## @var{method}.  @var{out} has the size of @var{pos}; it is double when any
## table image is double, else single.
##
## A position at or below the first gives the first image's value, at or
## above the last gives the last image's value, and NaN gives NaN.  Between
## two positions the stack is read on unit spacing, each interval stretched
## linearly to its two positions, with one of these methods (letter case
## does not matter; an empty @var{method} is @qcode{"default"}):
##
## @table @asis
## @item @qcode{"default"}, @qcode{"linear"}, @qcode{"bilinear"}
## straight lines between neighbouring images;
## @item @qcode{"zoh"}
## the image at or below the position;
## @item @qcode{"4-cubic"}
## cubic convolution over four neighbouring images; beyond either end of the
## stack the end image is repeated (the library's symmetric boundary
## condition);
## @item @qcode{"3-cubic"}
## the monotone cubic that @code{pchip} gives through the stack: it never
## overshoots between two images;
## @item @qcode{"bspline"}
## the not-a-knot cubic spline that @code{spline} gives through the whole
## stack.
## @end table
##
## Start the library with @code{tov__startup (1)} first.
##
## @example
## tov__startup (1);
## stack = @{zeros(2), ones(2), 4 * ones(2)@};
## tov_arraytable ([0.5 1.5; -1 NaN], [], stack, "linear")
##   @result{} [0.5 2.5; 0 NaN]
## @end example
##
## Usage: OUT = tov_arraytable(POS, X, TABLE, METHOD)
## @end deftypefn

%!test
%! tov__startup (1);
%! stack = {zeros(2), ones(2), 4 * ones(2)};
%! assert (tov_arraytable ([0.5 1.5; -1 NaN], [], stack, "linear"), [0.5 2.5; 0 NaN]);
%! assert (tov_arraytable ([0.5 1.5; -1 NaN], [], stack, "ZOH"), [0 1; 0 NaN]);
%! tov__startup (0);
%!error <Wrong number of input arguments\.> tov_arraytable (1)
