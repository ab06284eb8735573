## -*- texinfo -*-
## @deftypefn  {} {@var{out1} =} tov_crest (@var{in}, @var{connectivity}, @var{maxDepth}, @var{maxSize})
## @deftypefnx {} {[@var{out1}, @var{out2}, @var{out3}] =} tov_crest (@dots{})
## The upper envelope of the image @var{in}: its significant peaks, the
## region around each, and every pixel raised to the top of its region.
##
## The image is flooded from its highest value down (equal values in
## increasing column-major order).  A pixel touching no flooded pixel opens
## a new region; a pixel touching one region joins it.  Where a pixel of
## value @var{v} touches several regions, the one with the highest peak (of
## equal peaks, the one opened first) takes the pixel, and swallows each of
## the others that is at most @var{maxDepth} deep there (its peak minus
## @var{v}) or holds at most @var{maxSize} pixels.  Deeper, larger regions
## stay on their own and may meet again lower down.
##
## @itemize
## @item @var{out1}: the peak of each pixel's final region, in the class of
## @var{in}; @code{@var{out1} >= @var{in}} everywhere.
## @item @var{out2}: logical, true where a pixel equals its region's peak.
## @item @var{out3}: uint32, the region of each pixel, numbered 1, 2, @dots{}
## in the order the regions were opened (highest peak first).
## @end itemize
##
## @var{in} is a real numeric or logical array of one to four dimensions
## (a scalar is a single pixel); NaN is refused.  Two pixels are neighbours
## when no coordinate differs by more than 1 and at most
## @var{connectivity} coordinates differ: 1 gives 4 neighbours in a matrix
## and 6 in a volume, the number of dimensions gives 8 and 26.
## @var{connectivity} and @var{maxSize} are integer scalars of any numeric
## class, @var{maxDepth} a real scalar @code{>= 0} (Inf merges every region
## of the image into one).  With @var{maxDepth} and @var{maxSize} both 0
## every regional maximum keeps its own region.  Only the outputs asked for
## are computed.  Start the library with @code{tov__startup (1)} first.
##
## @example
## tov__startup (1);
## [top, peaks, labels] = tov_crest ([1 5 2 4 1], 1, 1, 0)
##   @result{} top = 5 5 5 4 4, peaks = 0 1 0 1 0, labels = 1 1 1 2 2
## [top, peaks, labels] = tov_crest ([1 5 2 4 1], 1, 2, 0)
##   @result{} top = 5 5 5 5 5, peaks = 0 1 0 0 0, labels = 1 1 1 1 1
## @end example
##
## Usage: [OUT1, OUT2, OUT3] = tov_crest(IN, CONNECTIVITY, MAXDEPTH, MAXSIZE)
## @end deftypefn

%!test
%! tov__startup (1);
%! [top, peaks, labels] = tov_crest ([1 5 2 4 1], 1, 1, 0);
%! assert (top, [5 5 5 4 4]);
%! assert (peaks, logical ([0 1 0 1 0]));
%! assert (labels, uint32 ([1 1 1 2 2]));
%! assert (tov_crest ([1 5 2 4 1], 1, 2, 0), [5 5 5 5 5]);
%! tov__startup (0);
%!error <Wrong number of input arguments\.> tov_crest (1, 1, 1)
