## Octave's pkg copies compiled files and M-files to different folders. A
## plug-in's help file must sit beside the plug-in, so that the plug-in is
## what runs (a MEX file beats an M-file only in the same folder) and help
## finds its text: the help files move next to the MEX files.
function post_install (desc)
  arch = fullfile (desc.archprefix, [__octave_config_info__("canonical_host_type") "-" ...
                                      __octave_config_info__("api_version")]);
  if (! isfolder (arch))
    return;
  endif
  mex = dir (fullfile (arch, "*.mex"));
  for k = 1:numel (mex)
    [~, name] = fileparts (mex(k).name);
    help = fullfile (desc.dir, [name ".m"]);
    if (isfile (help))
      movefile (help, fullfile (arch, [name ".m"]));
    endif
  endfor
endfunction
