## Host-level tests of the bridge between host arrays and library images,
## through the test-only plug-in tov_probe.

%!shared started
%! tov__startup (0);
%! assert_error ("zel_mex2tov: the image library is not initialised: call tov__startup(1) first",
%!               @tov_probe, "image", 1);
%! tov__startup (1);
%! started = true;

%!test
%! ## Host class, image data type code.
%! cases = {double(1:3), 8; single(1:3), 7; true(1, 3), 11; int8(1:3), 4; uint8(1:3), 1;
%!          int16(1:3), 5; uint16(1:3), 2; int32(1:3), 6; uint32(1:3), 3; int64(1:3), 13;
%!          uint64(1:3), 12; complex(1:3, 1), 10; complex(single(1:3), 1), 9};
%! for k = 1:rows (cases)
%!   d = tov_probe ("image", cases{k, 1});
%!   assert (d(1) == cases{k, 2}, "wrong type for %s", class (cases{k, 1}));
%! endfor

%!test
%! ## Host shape, [dimensionality orientation sizes...]: a 1-by-1 array is
%! ## 0-D, a vector 1-D (remembering a row), the rest keep their lengths.
%! cases = {zeros(1, 1), [0 0]; zeros(1, 5), [1 1 5]; zeros(5, 1), [1 0 5];
%!          zeros(3, 4), [2 0 3 4]; zeros(3, 1, 2), [3 0 3 1 2]; zeros(1, 1, 3), [3 0 1 1 3];
%!          zeros(2, 3, 4, 5), [4 0 2 3 4 5]};
%! for k = 1:rows (cases)
%!   d = tov_probe ("image", cases{k, 1});
%!   assert (isequal (d(2:end), cases{k, 2}), "wrong shape for %s", mat2str (size (cases{k, 1})));
%! endfor

%!test
%! ## An image made from an array and forged anew comes back with the same
%! ## class, shape and values (the bin8 style is the new one here).
%! inputs = {pi, [1 -2 3], [1; 2; 3], magic(4), reshape(1:24, 2, 3, 4), single([1.5 NaN -Inf]), ...
%!           true(2, 3), int8([-128 127]), uint16(1:5)', int32([-5 5]), uint32(7), ...
%!           int64([-2^62 2^62]), uint64(2^63), complex([1 2], [3 -4]), ...
%!           complex(single([0 1; 2 3]), single(1)), zeros(1, 1, 2)};
%! for k = 1:numel (inputs)
%!   out = tov_probe ("copy", inputs{k});
%!   assert (class (out), class (inputs{k}));
%!   assert (size (out), size (inputs{k}));
%!   assert (isreal (out), isreal (inputs{k}));
%!   assert (isequaln (out, inputs{k}), "input %d changed", k);
%! endfor

%!test
%! ## What cannot be an image is refused with the reason.
%! cases = {
%!   "abc",            "the argument is a char array, not a numeric or logical image";
%!   {1},              "the argument is a cell array, not a numeric or logical image";
%!   struct("a", 1),   "the argument is a struct array, not a numeric or logical image";
%!   @sin,             "the argument is a function_handle array, not a numeric or logical image";
%!   sparse([1 0; 0 1]), "the argument is a sparse array; images must be full";
%!   sparse(true(2)),  "the argument is a sparse array; images must be full";
%!   [],               "the argument is an empty double array; an image needs at least one pixel";
%!   zeros(0, 3, "int8"), "the argument is an empty int8 array; an image needs at least one pixel";
%!   false(3, 0),      "the argument is an empty logical array; an image needs at least one pixel";
%! };
%! for k = 1:rows (cases)
%!   assert_error (["zel_mex2tov: " cases{k, 2}], @tov_probe, "image", cases{k, 1});
%! endfor
%! assert_error ("zel_mex2tov: the argument has 33 dimensions; at most 32 are supported",
%!               @tov_probe, "image", zeros ([ones(1, 32) 2]));

%!test
%! ## Cell arrays of images, in column-major order of the cells.
%! assert (tov_probe ("array", {1, single([1 2]); true, int8(3)}), 4);
%! assert (tov_probe ("array", cell (1, 0)), 0);
%! assert_error ("zel_mex2tovArray: the argument is a double array, not a cell array of images",
%!               @tov_probe, "array", [1 2]);
%! assert_error ("zel_mex2tovArray: cell 2 is a char array, not a numeric or logical image",
%!               @tov_probe, "array", {1, "x", 3});
%! assert_error ("zel_mex2tovArray: cell 3 is an empty double array; an image needs at least one pixel",
%!               @tov_probe, "array", {1; 2; []});

%!test
%! ## Predicates [IntScalar Scalar Vector CharString EmptyImage].
%! cases = {
%!   4,            [1 1 1 0 0];
%!   int32(4),     [1 1 1 0 0];
%!   single(2.5),  [0 1 1 0 0];
%!   -2^31,        [1 1 1 0 0];
%!   2^31,         [0 1 1 0 0];
%!   NaN,          [0 1 1 0 0];
%!   Inf,          [0 1 1 0 0];
%!   1 + 2i,       [0 0 0 0 0];
%!   true,         [0 0 0 0 0];
%!   sparse(1),    [0 0 0 0 0];
%!   [1 2 3],      [0 0 1 0 0];
%!   [1; 2],       [0 0 1 0 0];
%!   ones(2),      [0 0 0 0 0];
%!   ones(1, 1, 2), [0 0 0 0 0];
%!   [],           [0 0 0 0 1];
%!   zeros(1, 0),  [0 0 0 0 1];
%!   "abc",        [0 0 0 1 0];
%!   ["ab"; "cd"], [0 0 0 0 0];
%!   "",           [0 0 0 0 1];
%!   {},           [0 0 0 0 1];
%!   {1},          [0 0 0 0 0];
%! };
%! for k = 1:rows (cases)
%!   assert (isequal (tov_probe ("predicates", cases{k, 1}), cases{k, 2}), "predicates of case %d", k);
%! endfor

%!test
%! ## Integer arguments are read by their class, not as raw doubles.
%! for v = {int32(4), int8(-3), uint16(7), single(6), 5, int64(-2^31)}
%!   assert (tov_probe ("integer", v{1}), double (v{1}));
%! endfor
