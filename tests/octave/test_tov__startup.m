## Host-level tests of tov__startup: its state table, its messages, the lock,
## the version probe and partial failures reached through the test seam.
## Blocks share one process, so each begins from a stopped library.

%!function stopped ()
%!  tov_probe ("disarm");
%!  tov__startup (0);
%!  assert (! mislocked ("tov__startup"));
%!  assert (tov_probe ("state")(1:3), [0 0 0]);
%!endfunction

%!test
%! stopped ();
%! assert_error ("Need one argument.", @tov__startup);
%! assert_error ("Need one argument.", @tov__startup, 1, 1);
%! refused = {2, -1, 1e10, NaN, Inf, -Inf, [], zeros(0, 3), {1}, struct("a", 1), ...
%!            "a", @sin, sparse(1)};
%! for k = 1:numel (refused)
%!   assert_error ("Argument must be 0 or 1.", @tov__startup, refused{k});
%!   assert (! mislocked ("tov__startup"));
%! endfor

%!test
%! ## Every row of the state table; the flag is truncated toward zero.
%! stopped ();
%! tov__startup (0);                      # not started: nothing, no message
%! assert (tov_probe ("state")(1:3), [0 0 0]);
%! tov__startup (1.9);
%! assert (mislocked ("tov__startup"));
%! assert (tov_probe ("state")(1:3), [1 1 1]);
%! seeded = tov_probe ("random");
%! assert (any (seeded != 0));
%! ## A second start only reseeds: a start-up that ran again would meet the
%! ## armed failure.
%! tov_probe ("inject", "tov_Initialise");
%! tov__startup (1);
%! assert (tov_probe ("random"), seeded);
%! tov_probe ("disarm");
%! tov__startup (0.7);
%! assert (! mislocked ("tov__startup"));
%! assert (tov_probe ("state")(1:3), [0 0 0]);
%! tov__startup (true);
%! tov__startup (-0.5);
%! assert (tov_probe ("state")(1:3), [0 0 0]);
%! tov__startup (int8 (1));
%! assert (tov_probe ("random"), seeded);   # the same seed every time
%! tov__startup (single (0));
%! assert (! mislocked ("tov__startup"));

%!test
%! ## The version probe reads the version text by calling "version".
%! stopped ();
%! state = warning ("off", "Octave:shadowed-function");
%! unwind_protect
%!   cases = {"6.5.0.1", 1; "6.1.0.450", 0; "7.6.0.324", 1; "10.1.0", 0; "60.2", 0};
%!   for k = 1:rows (cases)
%!     dir = tempname ();
%!     mkdir (dir);
%!     fid = fopen (fullfile (dir, "version.m"), "w");
%!     fprintf (fid, "function v = version ()\n  v = \"%s\";\nendfunction\n", cases{k, 1});
%!     fclose (fid);
%!     addpath (dir);
%!     unwind_protect
%!       tov__startup (1);
%!       assert (tov_probe ("state")(4) == cases{k, 2}, "style of %s", cases{k, 1});
%!       ## The style decides what a bin8 image becomes in the host.
%!       expected = {"uint8", "logical"}{cases{k, 2} + 1};
%!       assert (class (tov_probe ("copy", [true false])), expected);
%!       tov__startup (0);
%!     unwind_protect_cleanup
%!       rmpath (dir);
%!       confirm_recursive_rmdir (false, "local");
%!       rmdir (dir, "s");
%!     end_unwind_protect
%!   endfor
%! unwind_protect_cleanup
%!   warning (state);
%! end_unwind_protect

%!test
%! ## A start-up that fails part way leaves what started started and the
%! ## plug-in unlocked; the next start runs the whole sequence again.
%! stopped ();
%! tov_probe ("inject", "tovio_Initialise");
%! assert_error ("tovio_Initialise: injected failure", @tov__startup, 1);
%! assert (! mislocked ("tov__startup"));
%! assert (tov_probe ("state")(1:3), [1 0 0]);
%! tov__startup (1);
%! assert (mislocked ("tov__startup"));
%! assert (tov_probe ("state")(1:3), [1 1 1]);
%! ## A shut-down that fails part way keeps the lock; the next one runs the
%! ## whole sequence again from the bridge.
%! tov_probe ("inject", "tov_Exit");
%! assert_error ("tov_Exit: injected failure", @tov__startup, 0);
%! assert (mislocked ("tov__startup"));
%! assert (tov_probe ("state")(1:3), [1 0 0]);
%! tov__startup (0);
%! assert (! mislocked ("tov__startup"));
%! assert (tov_probe ("state")(1:3), [0 0 0]);
%! ## Seeding that fails after a first start leaves everything started.
%! tov_probe ("inject", "tov_RandomSeed");
%! assert_error ("tov_RandomSeed: injected failure", @tov__startup, 1);
%! assert (mislocked ("tov__startup"));
%! assert (tov_probe ("state")(1:3), [1 1 1]);
%! tov__startup (0);

%!test
%! ## The frame's exit: the release is reported even after work that
%! ## succeeded, a library failure wins over a message, a failed list
%! ## creation stops the work, and a whole chain is shown.
%! stopped ();
%! tov__startup (1);
%! tov_probe ("inject", "tov_ResourcesFree");
%! assert_error ("tov_ResourcesFree: injected failure", @tov__startup, 0);
%! assert (! mislocked ("tov__startup"));     # the work itself was done
%! tov_probe ("inject", "tov_ResourcesFree");
%! assert_error ("tov_ResourcesFree: injected failure", @tov__startup, 2);
%! tov_probe ("inject", "tov_ResourcesNew");
%! assert_error ("tov_ResourcesNew: injected failure", @tov__startup, 1);
%! assert (! mislocked ("tov__startup"));
%! tov__startup (1);
%! tov_probe ("inject", "tov_GlobalBoundaryConditionGet");
%! tov_probe ("inject", "tov_ResourcesFree");
%! assert_error (["tov_GlobalBoundaryConditionGet: injected failure\n" ...
%!                "tov_ResourcesFree: injected failure"], @tov_bordermode, 2);
%! ## Only a nonzero argument number is formatted into the message.
%! assert_error ("Argument 4 should be an integer scalar.", @tov_probe, "message",
%!               "Argument %d should be an integer scalar.", 4);
%! assert_error ("wrong %d kept", @tov_probe, "message", "wrong %d kept", 0);
%! tov__startup (0);

%!test
%! assert_help ("tov__startup", "tov__startup(FLAG)");

%!test
%! ## The lock keeps the plug-in, and so the libraries' state, through clear.
%! ## Last: clear all also removes this file's helper function.
%! stopped ();
%! tov__startup (1);
%! clear all;
%! clear functions;
%! assert (mislocked ("tov__startup"));
%! assert (tov_bordermode (1), {"symmetric"});
%! clear tov__startup;                  # locked: stays
%! assert (mislocked ("tov__startup"));
%! tov__startup (0);
%! clear tov__startup;                  # unlocked: goes, and loads again
%! assert (! mislocked ("tov__startup"));
%! assert_error ("tov_GlobalBoundaryConditionGet: the image library is not initialised: call tov__startup(1) first",
%!               @tov_bordermode, 1);
%! tov__startup (1);
%! assert (mislocked ("tov__startup"));
%! tov__startup (0);
