## Host-level tests of tov_arraytable.

%!shared started, stack3, pos
%! tov__startup (0);
%! assert_error ("zel_mex2tov: the image library is not initialised: call tov__startup(1) first",
%!               @tov_arraytable, 0.5, [], {1, 2}, "");
%! tov__startup (1);
%! started = true;
%! stack3 = {[0 1; 2 3], [4 5; 6 7], [8 9; 10 12]};
%! pos = [0.5 1.25; -1 NaN];

%!function s = flat (values, sz)
%!  ## One table image per value, every pixel holding that value.
%!  s = arrayfun (@(v) v * ones (sz), values, "UniformOutput", false);
%!endfunction

%!function c = ifelse_class (t)
%!  if (strcmp (t, "double"))
%!    c = "double";
%!  else
%!    c = "single";
%!  endif
%!endfunction

%!test
%! ## Each method on a small stack; ends clamp and NaN stays NaN.
%! ## Pixel (1, 1) reads 0 4 8 at 0.5, pixel (1, 2) reads 1 5 9 at 1.25;
%! ## 4-cubic repeats the end sample beyond the stack, so it leaves the line.
%! cases = {"linear",  [2 6; 2 NaN];
%!          "zoh",     [0 5; 2 NaN];
%!          "4-cubic", [28/16 6.09375; 2 NaN];
%!          "3-cubic", [2 6; 2 NaN];
%!          "bspline", [2 6; 2 NaN]};
%! for k = 1:rows (cases)
%!   out = tov_arraytable (pos, [], stack3, cases{k, 1});
%!   assert (out, cases{k, 2}, 1e-14);
%!   assert (class (out), "double");
%! endfor
%! f = [3 7 12];
%! out = tov_arraytable (1.25 * ones (2), [], {f(1) * ones(2), f(2) * ones(2), f(3) * ones(2)}, "3-cubic");
%! assert (out, pchip (0:2, f, 1.25) * ones (2), 1e-14);

%!test
%! ## The messages, their argument numbers and their order: each call
%! ## fails at the first of its faults.
%! good = {pos, [], stack3, "linear"};
%! assert_error ("Wrong number of input arguments.", @tov_arraytable);
%! assert_error ("Wrong number of input arguments.", @tov_arraytable, pos, [], stack3);
%! assert_error ("Wrong number of input arguments.", @tov_arraytable, good{:}, "zoh");
%! try
%!   [a, b] = tov_arraytable (pos, [], stack3);
%!   error ("no error");
%! catch err
%!   assert (err.message, "tov_arraytable: Wrong number of input arguments.");
%! end_try_catch
%! try
%!   [a, b] = tov_arraytable (good{:});
%!   error ("no error");
%! catch err
%!   assert (err.message, "tov_arraytable: Wrong number of output arguments.");
%! end_try_catch
%! ## Argument 1 is converted before argument 2 is tested, argument 2 is
%! ## tested before argument 3 is converted, argument 3 before argument 4.
%! assert_error ("zel_mex2tov: the argument is a cell array, not a numeric or logical image",
%!               @tov_arraytable, {1}, [1 2; 3 4], {}, 7);
%! assert_error ("Argument 2 should be a real vector.", @tov_arraytable, pos, [1 2; 3 4], "x", 7);
%! assert_error ("zel_mex2tovArray: the argument is a char array, not a cell array of images",
%!               @tov_arraytable, pos, [], "x", 7);
%! assert_error ("Argument 4 should be a string.", @tov_arraytable, pos, [0 1 3], {1, 2}, 7);
%! assert_error ("Argument 4 is invalid string.", @tov_arraytable, pos, [0 1 3], {1, 2}, "cubic");
%! ## Only then does the library see the arguments.
%! assert_error ("tov_ImageArrayLUT: 3 positions given for a table of 2 images",
%!               @tov_arraytable, 0.5, [0 1 3], {1, 2}, "zoh");

%!test
%! ## Argument 2: anything neither empty nor a real vector.
%! refused = {[1 2; 3 4], ones(1, 1, 2), [1i 2], single([1 2i]), {1, 2}, "ab", true(1, 2), ...
%!            sparse([1 2]), struct("a", {1, 2}), @sin, int8([1 2; 3 4])};
%! for k = 1:numel (refused)
%!   assert_error ("Argument 2 should be a real vector.", @tov_arraytable, pos, refused{k}, stack3, "");
%! endfor

%!test
%! ## Argument 3: not a cell array, or cells that are not images.
%! cases = {
%!   5,                "zel_mex2tovArray: the argument is a double array, not a cell array of images";
%!   struct("a", 1),   "zel_mex2tovArray: the argument is a struct array, not a cell array of images";
%!   {1, "a"},         "zel_mex2tovArray: cell 2 is a char array, not a numeric or logical image";
%!   {1, {2}},         "zel_mex2tovArray: cell 2 is a cell array, not a numeric or logical image";
%!   {[], 1},          "zel_mex2tovArray: cell 1 is an empty double array; an image needs at least one pixel";
%!   {1, 2, @sin},     "zel_mex2tovArray: cell 3 is a function_handle array, not a numeric or logical image";
%!   {sparse(1)},      "zel_mex2tovArray: cell 1 is a sparse array; images must be full";
%!   {int8(1), struct()}, "zel_mex2tovArray: cell 2 is a struct array, not a numeric or logical image";
%!   {1, 2i},          "tov_ImageArrayLUT: table image 2 is dcomplex; the table must be real";
%!   {},               "tov_ImageArrayLUT: the table is empty; it needs at least one image";
%!   cell(2, 0),       "tov_ImageArrayLUT: the table is empty; it needs at least one image";
%!   {1, [1 2]},       "tov_ImageArrayLUT: table image 2 is 2; the input image is 0-D";
%! };
%! for k = 1:rows (cases)
%!   assert_error (cases{k, 2}, @tov_arraytable, 0.5, [], cases{k, 1}, "");
%! endfor
%! assert_error ("tov_ImageArrayLUT: table image 1 is 2x3; the input image is 3x2",
%!               @tov_arraytable, ones (3, 2), [], {ones(2, 3)}, "");
%! assert_error ("tov_ImageArrayLUT: table image 2 is 2; the input image is 2x2",
%!               @tov_arraytable, ones (2), [], {ones(2), [1 2]}, "");

%!test
%! ## Argument 1: the position image.
%! cases = {
%!   "abc",           "zel_mex2tov: the argument is a char array, not a numeric or logical image";
%!   [],              "zel_mex2tov: the argument is an empty double array; an image needs at least one pixel";
%!   sparse(1),       "zel_mex2tov: the argument is a sparse array; images must be full";
%!   struct(),        "zel_mex2tov: the argument is a struct array, not a numeric or logical image";
%!   1 + 2i,          "tov_ImageArrayLUT: the input image is dcomplex; positions must be real";
%!   single(1i),      "tov_ImageArrayLUT: the input image is scomplex; positions must be real";
%! };
%! for k = 1:rows (cases)
%!   assert_error (cases{k, 2}, @tov_arraytable, cases{k, 1}, [], {1, 2}, "");
%! endfor

%!test
%! ## Argument 4: method names in any letter case; anything else refused.
%! codes = {"default", "linear"; "bspline", "bspline"; "4-cubic", "4-cubic"; "3-cubic", "3-cubic";
%!          "bilinear", "linear"; "linear", "linear"; "zoh", "zoh"};
%! x = [0 0.3 1 1.7 2.5 3.9 5 6.2];
%! stack = flat ([2 -1 4 4 0 3 8], size (x));
%! ref = struct ();
%! ref.linear = interp1 (0:6, [2 -1 4 4 0 3 8], min (x, 6));
%! for k = 1:rows (codes)
%!   name = codes{k, 1};
%!   want = tov_arraytable (x, [], stack, lower (codes{k, 2}));
%!   alternating = name;
%!   alternating(2:2:end) = upper (name(2:2:end));
%!   for variant = {name, upper(name), [upper(name(1)) name(2:end)], alternating}
%!     assert (tov_arraytable (x, [], stack, variant{1}), want, 0);
%!   endfor
%! endfor
%! assert (tov_arraytable (x, [], stack, "LINEAR"), ref.linear, 1e-15);
%! ## Empty names of any class are the default method.
%! for empty = {"", [], zeros(0, 3), {}, char(zeros(1, 0)), int8([])}
%!   assert (tov_arraytable (x, [], stack, empty{1}), ref.linear, 1e-15);
%! endfor
%! refused = {" zoh", "zoh ", "zo", "z", "lin", "linea", "cubic", "4cubic", "3-cubic-", "spline", ...
%!            "b-spline", "nearest", "defaults", "linear\t", "LINEAR ", "4 -cubic", ...
%!            [repmat(" ", 1, 46) "zoh"], repmat("z", 1, 49)};
%! for k = 1:numel (refused)
%!   assert_error ("Argument 4 is invalid string.", @tov_arraytable, x, [], stack, refused{k});
%! endfor
%! ## 50 characters or more are cut to 49 before the comparison, so no
%! ## method name, however padded, is ever found in them.
%! for n = [50 51 200]
%!   assert_error ("Argument 4 is invalid string.", @tov_arraytable, x, [], stack, ["zoh" repmat(" ", 1, n - 3)]);
%!   assert_error ("Argument 4 is invalid string.", @tov_arraytable, x, [], stack, ["linear" repmat("a", 1, n - 6)]);
%! endfor
%! notstrings = {5, {"zoh"}, ["zo"; "zo"], int8("zoh"), true, struct("m", "zoh"), ["zoh"]', 1i};
%! for k = 1:numel (notstrings)
%!   assert_error ("Argument 4 should be a string.", @tov_arraytable, x, [], stack, notstrings{k});
%! endfor

%!test
%! ## Argument 2: empty of any class gives the positions 0, 1, ..., K - 1;
%! ## values are read by their class.
%! x = [-0.5 0 0.25 1.5 2 2.75 3];
%! stack = flat ([10 20 40], size (x));
%! want = tov_arraytable (x, [0 1 2], stack, "linear");
%! assert (want, [10 10 12.5 30 40 40 40]);
%! for empty = {[], zeros(1, 0), zeros(0, 1), "", {}, single([]), int32(zeros(0, 3))}
%!   assert (tov_arraytable (x, empty{1}, stack, "linear"), want);
%! endfor
%! for scaled = {[0 10 20], int32([0 10 20]), single([0 10 20]), uint8([0; 10; 20]), int64([0 10 20]), ...
%!               int16([0 10 20])'}
%!   assert (tov_arraytable (10 * x, scaled{1}, stack, "linear"), want);
%! endfor
%! assert (tov_arraytable ([1 2 3], single([0.5 2.5 4.5]), flat ([10 20 40], [1 3]), "linear"),
%!         [12.5 17.5 25]);
%! assert (tov_arraytable (int8([-3 -2 -1 0 1]), int8([-2 -1 0]), flat ([10 20 40], [1 5]), "zoh"),
%!         [10 10 20 40 40]);

%!test
%! ## A one-element argument 2 is a table position of its own.
%! assert (tov_arraytable ([-1 5 100], 5, {[7 7 7]}, "bspline"), [7 7 7]);
%! assert (tov_arraytable ([-1 5 100], int32(5), {int16([7 8 9])}, "3-cubic"), single([7 8 9]));
%! assert_error ("tov_ImageArrayLUT: 1 positions given for a table of 2 images",
%!               @tov_arraytable, 0.5, single(2.5), {1, 2}, "");
%! assert_error ("tov_ImageArrayLUT: position 1 is nan; positions must be finite",
%!               @tov_arraytable, 0.5, single(NaN), {1}, "");
%! assert_error ("tov_ImageArrayLUT: position 1 is inf; positions must be finite",
%!               @tov_arraytable, 0.5, Inf, {1}, "");

%!test
%! ## Positions the library refuses.
%! cases = {
%!   [0 1 1],        "positions must be strictly increasing: position 3 (1) does not exceed position 2 (1)";
%!   [2 1 3],        "positions must be strictly increasing: position 2 (1) does not exceed position 1 (2)";
%!   [0 NaN 2],      "position 2 is nan; positions must be finite";
%!   [0 1 -Inf],     "position 3 is -inf; positions must be finite";
%!   [-1e308 1e308 1.5e308], "positions 1 and 2 are too far apart: their difference overflows";
%!   [0 1],          "2 positions given for a table of 3 images";
%!   [0 1 2 3],      "4 positions given for a table of 3 images";
%! };
%! for k = 1:rows (cases)
%!   assert_error (["tov_ImageArrayLUT: " cases{k, 2}], @tov_arraytable, 1, cases{k, 1}, {1, 2, 3}, "");
%! endfor
%! assert (tov_arraytable (0, [-1e308 0 1e307], {1, 2, 3}, "linear"), 2);

%!test
%! ## Every class of position and table image, every shape: a result of
%! ## the size of argument 1, double when any table image is double.
%! classes = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", ...
%!            "int64", "uint64", "logical"};
%! shapes = {[1 1], [1 5], [5 1], [3 4], [2 3 2], [1 1 3], [2 1 1 2]};
%! for s = 1:numel (shapes)
%!   sz = shapes{s};
%!   n = prod (sz);
%!   for c = 1:numel (classes)
%!     p = reshape (mod (0:n - 1, 3), sz);
%!     if (strcmp (classes{c}, "logical"))
%!       p = p > 0;
%!     else
%!       p = cast (p, classes{c});
%!     endif
%!     for t = 1:numel (classes)
%!       if (strcmp (classes{t}, "logical"))
%!         tab = {false(sz), true(sz), false(sz)};
%!       else
%!         tab = {cast(ones(sz), classes{t}), cast(3 * ones(sz), classes{t}), cast(2 * ones(sz), classes{t})};
%!       endif
%!       out = tov_arraytable (p, [], tab, "zoh");
%!       assert (size (out), sz);
%!       assert (class (out), ifelse_class (classes{t}));
%!       want = double (tab{1}(1)) * ones (sz);
%!       want(double (p) == 1) = double (tab{2}(1));
%!       want(double (p) == 2) = double (tab{3}(1));
%!       assert (double (out), want);
%!     endfor
%!   endfor
%! endfor
%! ## Mixed classes: one double image makes the result double.
%! assert (class (tov_arraytable (0.5, [], {single(1), uint8(2), true}, "")), "single");
%! assert (class (tov_arraytable (0.5, [], {single(1), 2, true}, "")), "double");
%! assert (tov_arraytable (single(1.5), [], {single(1), uint8(3), true}, ""), single(2));

%!test
%! ## Large integers keep their value as doubles before the result is made.
%! out = tov_arraytable (0.5, [], {int64(2^52), int64(2^52 + 2)}, "linear");
%! assert (out, single (2^52 + 1));
%! assert (tov_arraytable (1, [], {uint64(0), uint64(2^53)}, "zoh"), single (2^53));

%!test
%! ## 3-cubic is Octave's pchip and bspline its spline through the same
%! ## points, pixel by pixel, on positions 0 ... K-1 and on scaled ones.
%! rand ("seed", 7);
%! for K = [2 3 4 5 7 12]
%!   f = randn (3, 4, K) .* (10 .^ floor (3 * rand (3, 4, K)));
%!   f(1, 1, :) = cumsum (abs (f(1, 1, :)));   # monotone pixel
%!   f(2, 1, :) = 1:K;                          # a line
%!   stack = squeeze (num2cell (f, [1 2]))';
%!   u = (K - 1) * rand (3, 4);
%!   u(1, 2) = 0; u(2, 2) = K - 1; u(3, 2) = floor (K / 2);
%!   cubic3 = tov_arraytable (u, [], stack, "3-cubic");
%!   spl = tov_arraytable (u, [], stack, "BSpline");
%!   x = 5 + 2.5 * (0:K - 1);
%!   cubic3_scaled = tov_arraytable (5 + 2.5 * u, x, stack, "3-cubic");
%!   spl_scaled = tov_arraytable (5 + 2.5 * u, x, stack, "bspline");
%!   for r = 1:3
%!     for c = 1:4
%!       y = squeeze (f(r, c, :))';
%!       tol = 1e-12 * max (abs (y));
%!       assert (cubic3(r, c), pchip (0:K - 1, y, u(r, c)), tol);
%!       assert (spl(r, c), spline (0:K - 1, y, u(r, c)), tol);
%!       assert (cubic3_scaled(r, c), pchip (x, y, 5 + 2.5 * u(r, c)), tol);
%!       assert (spl_scaled(r, c), spline (x, y, 5 + 2.5 * u(r, c)), tol);
%!     endfor
%!   endfor
%! endfor

%!test
%! ## Without a requested output the result still reaches the caller as ans.
%! clear ans;
%! tov_arraytable (pos, [], stack3, "zoh");
%! assert (ans, [0 5; 2 NaN]);

%!test
%! ## The inputs are read in place and never written.
%! p = pos; s = stack3; x = [0 1 2];
%! tov_arraytable (p, x, s, "bspline");
%! assert (isequaln (p, pos));
%! assert (isequal (s, stack3));
%! assert (x, [0 1 2]);

%!test
%! txt = evalc ("help tov_arraytable");
%! assert (! isempty (strfind (txt, "tov_arraytable(POS, X, TABLE, METHOD)")));
