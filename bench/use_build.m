## use_build ()
## Puts the plug-ins of the build named on the command line (default
## "build") on the path, for a benchmark script run as
##   octave-cli --norc --no-history --quiet bench/SCRIPT.m [build-dir]
function use_build ()
  args = argv ();
  build = "build";
  if (! isempty (args))
    build = args{1};
  endif
  addpath (fullfile (build, "mex"));
endfunction
