## Host-level tests of tov_crest.

%!shared started
%! tov__startup (0);
%! assert_error ("zel_mex2tov: the image library is not initialised: call tov__startup(1) first",
%!               @tov_crest, [1 2], 1, 0, 0);
%! tov__startup (1);
%! started = true;

%!function expect_message (text, nout, varargin)
%!  ## Calls tov_crest with NOUT requested outputs and requires TEXT.
%!  out = cell (1, nout);
%!  failed = false;
%!  try
%!    if (nout == 0)
%!      tov_crest (varargin{:});
%!    else
%!      [out{:}] = tov_crest (varargin{:});
%!    endif
%!  catch err
%!    failed = true;
%!    assert (err.message, ["tov_crest: " text]);
%!  end_try_catch
%!  assert (failed, sprintf ("tov_crest did not fail; expected '%s'", text));
%!endfunction

%!test
%! ## Counts come first, inputs before outputs, both before any conversion.
%! for nout = 0:4
%!   expect_message ("Wrong number of input arguments.", nout);
%!   expect_message ("Wrong number of input arguments.", nout, [1 2], 1, 0);
%!   expect_message ("Wrong number of input arguments.", nout, {1}, 1, 0);
%!   expect_message ("Wrong number of input arguments.", nout, [1 2], 1, 0, 0, 0);
%! endfor
%! expect_message ("Wrong number of output arguments.", 4, [1 2], 1, 0, 0);
%! expect_message ("Wrong number of output arguments.", 4, {1}, "x", "y", "z");
%! expect_message ("Wrong number of output arguments.", 5, 1 + 2i, [], [], []);

%!test
%! ## Then the image, then arguments 2, 3 and 4 in turn, then the library.
%! expect_message ("zel_mex2tov: the argument is a cell array, not a numeric or logical image",
%!                 1, {1}, "x", "y", "z");
%! expect_message ("Argument 2 should be an integer scalar.", 3, magic (3), 1.5, "y", -0.5);
%! expect_message ("Argument 3 should be a real scalar.", 2, magic (3), 1, "y", -0.5);
%! expect_message ("Argument 4 should be an integer scalar.", 0, magic (3), 1, -1, -0.5);
%! expect_message ("tov_UpperEnvelope: the connectivity must be from 1 to 2 for a 2-D image, not 0",
%!                 1, magic (3), 0, -1, -1);
%! expect_message ("tov_UpperEnvelope: the depth limit must be at least 0 (Inf allowed), not -1",
%!                 1, magic (3), 1, -1, -1);
%! expect_message ("tov_UpperEnvelope: the size limit must be at least 0, not -1",
%!                 1, magic (3), 1, 0, -1);

%!test
%! ## What the bridge refuses as an argument, one table per argument.
%! not_integer = {2.5, -0.5, NaN, Inf, -Inf, 2^31, -2^31 - 1, [1 2], [], zeros(1, 0), {2}, "a", ...
%!                1 + 2i, sparse(2), true, struct("n", 2), @sin, single(2.5), int64(2^40)};
%! for k = 1:numel (not_integer)
%!   expect_message ("Argument 2 should be an integer scalar.", 1, [1 2 1], not_integer{k}, 0, 0);
%!   expect_message ("Argument 4 should be an integer scalar.", 1, [1 2 1], 1, 0, not_integer{k});
%! endfor
%! not_real = {[1 2], [], zeros(0, 1), {2}, "a", 1 + 2i, sparse(2), true, struct("n", 2), @sin};
%! for k = 1:numel (not_real)
%!   expect_message ("Argument 3 should be a real scalar.", 1, [1 2 1], 1, not_real{k}, 0);
%! endfor
%! ## A real scalar the library refuses as a depth.
%! depths = {NaN, "nan"; -Inf, "-inf"; -1e-300, "-1e-300"; single(-1), "-1"};
%! for k = 1:rows (depths)
%!   expect_message (["tov_UpperEnvelope: the depth limit must be at least 0 (Inf allowed), not " depths{k, 2}],
%!                   1, [1 2 1], 1, depths{k, 1}, 0);
%! endfor

%!test
%! ## Zero to three outputs: the first always comes back, the others when asked.
%! in = [1 5 2 4 1];
%! clear ans;
%! tov_crest (in, 1, 1, 0);
%! assert (ans, [5 5 5 4 4]);
%! a = tov_crest (in, 1, 1, 0);
%! assert (a, [5 5 5 4 4]);
%! [a, b] = tov_crest (in, 1, 1, 0);
%! assert (b, logical ([0 1 0 1 0]));
%! [a, b, c] = tov_crest (in, 1, 1, 0);
%! assert (a, [5 5 5 4 4]);
%! assert (b, logical ([0 1 0 1 0]));
%! assert (c, uint32 ([1 1 1 2 2]));

%!test
%! ## maxDepth reaches the library as the double it holds: a region exactly
%! ## 2.5 deep is merged, one 2.75 deep is not (2.5 neither truncated nor
%! ## rounded); a single 2.5 is read as single.
%! for depth = {2.5, single(2.5)}
%!   [~, ~, id] = tov_crest ([10 5 7.5], 1, depth{1}, 0);
%!   assert (id, uint32 ([1 1 1]));
%!   [~, ~, id] = tov_crest ([10 5 7.75], 1, depth{1}, 0);
%!   assert (id, uint32 ([1 1 2]));
%! endfor
%! [~, ~, id] = tov_crest ([10 5 7.5], 1, 2.4999999, 0);
%! assert (id, uint32 ([1 1 2]));

%!test
%! ## Integer arguments are read by their class: a 4-pixel region is merged
%! ## by int32(4) but not by int32(3); int8(2) connects a diagonal.
%! in = [9 8 0 5 5 5 5];
%! for limit = {int32(4), uint8(4), int64(4), single(4), 4}
%!   [~, ~, id] = tov_crest (in, 1, 0, limit{1});
%!   assert (isequal (id, uint32 ([1 1 1 1 1 1 1])), "size limit of class %s", class (limit{1}));
%! endfor
%! [~, ~, id] = tov_crest (in, 1, 0, int32 (3));
%! assert (id, uint32 ([1 1 1 2 2 2 2]));
%! ridge = [9 0 0; 0 8 0; 0 0 7];
%! for conn = {int8(2), uint16(2), int32(2), single(2)}
%!   [top, ~, id] = tov_crest (ridge, conn{1}, 0, 0);
%!   assert (top, 9 * ones (3));
%!   assert (max (id(:)), uint32 (1));
%! endfor
%! [top, ~, id] = tov_crest (ridge, int32 (1), 0, 0);
%! assert (top, [9 9 9; 9 8 9; 9 9 7]);
%! assert (id, uint32 ([1 1 1; 1 2 1; 1 1 3]));

%!test
%! ## Every real class: results in the class of the input, peaks logical,
%! ## labels uint32, same shape.
%! classes = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"};
%! for k = 1:numel (classes)
%!   in = cast ([1 5 2; 4 1 3], classes{k});
%!   [top, at, id] = tov_crest (in, 1, 0, 0);
%!   assert (class (top), classes{k});
%!   assert (top, cast ([5 5 5; 4 5 3], classes{k}));
%!   assert (at, logical ([0 1 0; 1 0 1]));
%!   assert (id, uint32 ([1 1 1; 2 1 3]));
%!   assert (tov_crest (in, 2, Inf, 0), cast (5 * ones (2, 3), classes{k}));
%! endfor
%! [top, at, id] = tov_crest (logical ([1 0 1 1; 0 0 0 1]), 1, 0, 0);
%! assert (top, true (2, 4));
%! assert (at, logical ([1 0 1 1; 0 0 0 1]));
%! assert (id, uint32 ([1 1 2 2; 1 1 1 2]));
%! ## Extremes of the integer classes.
%! [top, ~, id] = tov_crest (int64 ([intmax("int64") intmin("int64") intmin("int64")+1]), 1, 0, 0);
%! assert (top, int64 ([intmax("int64") intmax("int64") intmin("int64")+1]));
%! assert (id, uint32 ([1 1 2]));
%! top = tov_crest ([-Inf Inf 0 -Inf], 1, Inf, 0);
%! assert (top, [Inf Inf Inf Inf]);

%!test
%! ## Every shape: a scalar is a single pixel, vectors keep their
%! ## orientation, up to four dimensions.
%! [top, at, id] = tov_crest (7, 1, 0, 0);
%! assert ({top, at, id}, {7, true, uint32(1)});
%! assert (size (tov_crest ((1:5)', 1, 0, 0)), [5 1]);
%! assert (size (tov_crest (1:5, 1, 0, 0)), [1 5]);
%! for sz = {[3 4], [2 3 4], [1 1 5], [2 1 3], [2 3 2 2], [1 1 1 4], [3 3 1 1]}
%!   in = reshape (mod (7 * (1:prod (sz{1})), 11), sz{1});
%!   for conn = 1:ndims (in)
%!     [top, at, id] = tov_crest (in, conn, 0, 0);
%!     assert (size (top), size (in));
%!     assert (size (id), size (in));
%!     assert (all (top(:) >= in(:)));
%!     assert (at, in == top);
%!   endfor
%! endfor
%! ## One region per connected image with an infinite depth, in 4-D too.
%! in = reshape (mod (7 * (1:48), 11), [2 3 4 2]);
%! top = tov_crest (in, 4, Inf, 0);
%! assert (top, 10 * ones (2, 3, 4, 2));
%! expect_message ("tov_UpperEnvelope: the input image is 5-D; images of 0 to 4 dimensions are supported",
%!                 1, zeros (2, 1, 2, 1, 2), 1, 0, 0);
%! expect_message ("tov_UpperEnvelope: the connectivity must be from 1 to 1 for a 0-D image, not 2",
%!                 1, 7, 2, 0, 0);
%! expect_message ("tov_UpperEnvelope: the connectivity must be from 1 to 3 for a 3-D image, not 4",
%!                 1, zeros (1, 1, 5), 4, 0, 0);

%!test
%! ## What cannot be flooded: a clear error, never a crash.
%! cases = {
%!   complex([1 2], [1 0]),       "tov_UpperEnvelope: the input image is dcomplex; complex values have no order";
%!   complex(single([1 2]), 1),   "tov_UpperEnvelope: the input image is scomplex; complex values have no order";
%!   [1 NaN 3],                   "tov_UpperEnvelope: the input image holds NaN (pixel 1, counted from 0), which has no place in the order";
%!   single([1; 2; NaN]),         "tov_UpperEnvelope: the input image holds NaN (pixel 2, counted from 0), which has no place in the order";
%!   "abc",                       "zel_mex2tov: the argument is a char array, not a numeric or logical image";
%!   {1, 2},                      "zel_mex2tov: the argument is a cell array, not a numeric or logical image";
%!   struct("a", 1),              "zel_mex2tov: the argument is a struct array, not a numeric or logical image";
%!   @sin,                        "zel_mex2tov: the argument is a function_handle array, not a numeric or logical image";
%!   sparse([1 0; 0 1]),          "zel_mex2tov: the argument is a sparse array; images must be full";
%!   [],                          "zel_mex2tov: the argument is an empty double array; an image needs at least one pixel";
%!   zeros(0, 3, "uint8"),        "zel_mex2tov: the argument is an empty uint8 array; an image needs at least one pixel";
%! };
%! for k = 1:rows (cases)
%!   for nout = 0:3
%!     expect_message (cases{k, 2}, nout, cases{k, 1}, 1, 0, 0);
%!   endfor
%! endfor

%!test
%! ## The input is read in place and never written.
%! in = magic (6);
%! keep = in;
%! [top, at, id] = tov_crest (in, 2, 3, 2);
%! assert (in, keep);

%!test
%! txt = evalc ("help tov_crest");
%! assert (! isempty (strfind (txt, "= tov_crest(IN, CONNECTIVITY,")));
