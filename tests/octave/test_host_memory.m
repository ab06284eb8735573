## Host-level check that plug-in calls leave no memory behind in the host.
##
## Each case calls one plug-in many times and watches the process's resident
## memory. A leak of a few dozen bytes per call is invisible in one call but
## grows without end in a loop that calls a plug-in millions of times. The
## calls are timed by nothing: only memory is bounded, so a busy machine
## slows the test down but cannot fail it.
##
## The inputs are the ones that make this host convert its own arrays into
## MEX arrays (complex data, cells, text read whole), where a dimension vector
## asked for at the wrong moment was never freed.
##
## Under the address sanitizer every freed block is held back in quarantine,
## so resident memory grows whatever the plug-ins do; there the cases are
## skipped, and the notice below makes CTest report the file as skipped.

%!function r = resident_bytes ()
%!  t = fileread ("/proc/self/status");
%!  k = regexp (t, 'VmRSS:\s*(\d+)\s*kB', "tokens", "once");
%!  r = str2double (k{1}) * 1024;
%!endfunction

%!function ok = memory_is_measurable ()
%!  ok = isempty (strfind (fileread ("/proc/self/maps"), "libasan"));
%!  if (! ok)
%!    printf ("host memory test skipped: resident memory means nothing under the address sanitizer\n");
%!  endif
%!endfunction

## Growth of resident memory per call of F, in bytes: the smallest of three
## batches of N calls each, after a warm-up that lets the allocator and the
## host's caches settle. A leak grows every batch alike; a one-off step (the
## allocator taking a new block of pages) shows in one batch only.
%!function per_call = growth (f, n)
%!  for i = 1:n
%!    f ();
%!  endfor
%!  per_call = Inf;
%!  for batch = 1:3
%!    before = resident_bytes ();
%!    for i = 1:n
%!      f ();
%!    endfor
%!    per_call = min (per_call, (resident_bytes () - before) / n);
%!  endfor
%!endfunction

%!function call_failing (f)
%!  try
%!    f ();
%!  catch
%!  end_try_catch
%!endfunction

%!testif ; memory_is_measurable ()
%! ## Every plug-in the host converts arrays for, and a failing call of one
%! ## (the error ends the call after the conversion), 20,000 calls a batch.
%! ## The old leak was 80 bytes a call; a bound of 8 leaves room for the
%! ## allocator without letting a dimension vector per call through.
%! z = complex (rand (6), rand (6));
%! sv = zeros (6, 6, 2);
%! t = zeros (6);
%! knots = [0.5 -1.25 2; 1 0 -3];
%! cells = {"1.5", "x"; 2, "-7e3"};
%! cases = {
%!   "knotspectrum, 2-D",         @() knotspectrum (z, knots, -1);
%!   "knotspectrum, along dim 0", @() knotspectrum (z, [0.5; 1.5], 0);
%!   "parse_numeric_cells",       @() parse_numeric_cells (cells);
%!   "fieldwarp",                 @() fieldwarp (z, sv);
%!   "fieldwarp_spline",          @() fieldwarp_spline (z, sv);
%!   "scatter_sum",               @() scatter_sum (z, t, t);
%!   "tov_reclass",               @() tov_reclass (single (z));
%!   "fieldwarp, refused",        @() call_failing (@() fieldwarp (complex (rand (2, 2, 2), 1), sv));
%!   "tiffrepair, refused names", @() tiffrepair ("-q", ["ab"; "cd"], ["a" char(0) "b"]);
%!   "tov_crest, three outputs",  @() nthargout (1:3, @tov_crest, single (t), 2, 0.5, int32 (1));
%!   "tov_crest, complex refused", @() call_failing (@() tov_crest (z, 1, 0, 0));
%! };
%! tov__startup (1);
%! bound = 8;
%! grown = "";
%! for k = 1:rows (cases)
%!   per_call = growth (cases{k, 2}, 20000);
%!   if (per_call > bound)
%!     grown = [grown sprintf("\n  %s: %.1f bytes a call", cases{k, 1}, per_call)];
%!   endif
%! endfor
%! if (! isempty (grown))
%!   error ("resident memory grew by more than %d bytes a call:%s", bound, grown);
%! endif
