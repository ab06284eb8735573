## assert_error_with_outputs (TEXT, NOUT, FCN, ARGS...)
## Call FCN with ARGS asking for NOUT outputs and require that it fails with
## exactly TEXT, shown as "NAME: TEXT" with NAME the function's own name.
function assert_error_with_outputs (text, nout, fcn, varargin)
  name = func2str (fcn);
  out = cell (1, nout);
  try
    [out{1:nout}] = fcn (varargin{:});
  catch err
    if (! strcmp (err.message, [name ": " text]))
      error ("assert_error_with_outputs: %s with %d outputs failed with '%s', expected '%s'",
             name, nout, err.message, text);
    endif
    return;
  end_try_catch
  error ("assert_error_with_outputs: %s with %d outputs did not fail; expected '%s'", name, nout, text);
endfunction
