## assert_help (NAME, USAGE)
## Require that "help NAME" prints USAGE (runs of blanks and line breaks
## count as one blank), so that the help file sits beside the plug-in.
function assert_help (name, usage)
  txt = regexprep (evalc (["help " name]), '\s+', ' ');
  if (isempty (strfind (txt, usage)))
    error ("assert_help: help %s does not show '%s'", name, usage);
  endif
endfunction
