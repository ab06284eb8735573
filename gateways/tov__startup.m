## -*- texinfo -*-
## @deftypefn {} {} tov__startup (@var{flag})
## Start (@var{flag} 1) or stop (@var{flag} 0) the image library, its
## file-format companion and the bridge that the @code{tov_} library
## plug-ins use.
##
## Call @code{tov__startup (1)} once before any of @code{tov_marchfront},
## @code{tov_crest}, @code{tov_arraytable} and @code{tov_bordermode}; until
## then they refuse to run.  A second start only reseeds the library's
## random generator with 0.  While started, this plug-in stays loaded
## (@code{clear all} does not unload it); @code{tov__startup (0)} stops the
## libraries and lets it be cleared.  Stopping when nothing was started does
## nothing.
##
## @var{flag} is truncated toward zero, so 0.7 stops and 1.9 starts; any
## other value is refused.  The function returns nothing.
##
## Usage: tov__startup(FLAG)
## @end deftypefn

%!test
%! tov__startup (1);
%! assert (tov_bordermode (1), {"symmetric"});
%! tov__startup (0);
%!error <Argument must be 0 or 1\.> tov__startup (2)
