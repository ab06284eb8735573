## Host-level tests of tov_bordermode.

%!shared started
%! tov__startup (0);
%! assert_error ("tov_GlobalBoundaryConditionGet: the image library is not initialised: call tov__startup(1) first",
%!               @tov_bordermode, 2);
%! tov__startup (1);
%! started = true;

%!test
%! ## Count, expected size: the global condition once per dimension.
%! for n = {0, 1, 2, 3, 32, int8(3), uint16(2), int32(5), single(4), -0}
%!   out = tov_bordermode (n{1});
%!   assert (iscellstr (out));
%!   assert (size (out), [1 double(n{1})]);
%!   assert (all (strcmp (out, "symmetric")));
%! endfor

%!test
%! ## Counts and precedence of the messages.
%! assert_error ("Wrong number of input arguments.", @tov_bordermode);
%! assert_error ("Wrong number of input arguments.", @tov_bordermode, 1, 2);
%! assert_error_with_outputs ("Wrong number of input arguments.", 2, @tov_bordermode);
%! assert_error_with_outputs ("Wrong number of output arguments.", 2, @tov_bordermode, 2);

%!test
%! ## Anything the bridge does not take as an integer scalar.
%! refused = {2.5, -0.5, NaN, Inf, -Inf, 1e10, 2^31, -2^31 - 1, [1 2], [], zeros(1, 0), ...
%!            {2}, "a", 1 + 2i, sparse(2), true, struct("n", 2), @sin, single(2.5), ...
%!            int64(2^40), uint32(2^31)};
%! for k = 1:numel (refused)
%!   assert_error ("Argument 1 should be an integer scalar.", @tov_bordermode, refused{k});
%! endfor

%!test
%! ## Integers the bridge accepts reach the library, which refuses a count
%! ## that is not one per dimension of an image.
%! for n = {-1, 33, int32(-2^31), 2^31 - 1}
%!   assert_error (sprintf ("tov_GlobalBoundaryConditionGet: the count must be from 0 to 32 (one entry per image dimension), not %d", double (n{1})),
%!                 @tov_bordermode, n{1});
%! endfor

%!test
%! ## Without a requested output the result still reaches the caller as ans.
%! clear ans;
%! tov_bordermode (2);
%! assert (ans, {"symmetric", "symmetric"});

%!test
%! assert_help ("tov_bordermode", "tov_bordermode(N)");
