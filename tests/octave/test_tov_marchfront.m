## Host-level tests of tov_marchfront: results of both waves, every message
## in its order of precedence, and what the bridge refuses.

%!shared started
%! tov__startup (0);
%! try
%!   [a, b, c] = tov_marchfront (ones (5, "single"), false (5), false (5), 0, [], [], []);
%!   error ("no error");
%! catch err
%!   assert (err.message, "tov_marchfront: zel_mex2tov: the image library is not initialised: call tov__startup(1) first");
%! end_try_catch
%! tov__startup (1);
%! started = true;

## The message of a call with three outputs, "" when it succeeds.
%!function msg = march_error (varargin)
%!  msg = "";
%!  try
%!    [a, b, c] = tov_marchfront (varargin{:});
%!  catch err
%!    msg = regexprep (err.message, '^tov_marchfront: ', '', 'once');
%!  end_try_catch
%!endfunction

## A valid call: an N-by-N (or N^3) grid, open inside a false border, one
## seed in the middle.
%!function args = scene (N, dims)
%!  if (nargin < 2)
%!    dims = 2;
%!  endif
%!  sz = repmat (N, 1, dims);
%!  mask = false (sz);
%!  c = repmat ({2:N-1}, 1, dims);
%!  mask(c{:}) = true;
%!  seed = false (sz);
%!  m = repmat ({ceil(N / 2)}, 1, dims);
%!  seed(m{:}) = true;
%!  args = {ones(sz, "single"), mask, seed, 0, [], [], []};
%!endfunction

%!test
%! ## Both waves on an open 9-by-9 grid: whole steps along the axes, the
%! ## textbook diagonal step of the plane wave, Euclidean distances of the
%! ## spherical one; 0 in output 1 and NaN in the others outside the mask.
%! args = scene (9);
%! [t, v, d] = tov_marchfront (args{:});
%! assert (class (t), "single");
%! assert (size (t), [9 9]);
%! assert (t(5, 2:8), single ([3 2 1 0 1 2 3]));
%! assert (t(6, 6), single (1 + 1 / sqrt (2)));
%! assert (t([1 9], :), zeros (2, 9, "single"));
%! assert (all (isnan (v([1 9], :)(:))) && all (isnan (d(:, [1 9])(:))));
%! assert (v(2:8, 2:8), ones (7, "single"));
%! [X, Y] = ndgrid (1:9);
%! e = single (hypot (X - 5, Y - 5));
%! assert (d(2:8, 2:8), e(2:8, 2:8));
%! args{4} = 1;
%! [t, v, d] = tov_marchfront (args{:});
%! assert (t(2:8, 2:8), e(2:8, 2:8), -4 * eps ("single"));

%!test
%! ## A 3-D grid: the axes, the textbook step across a cube's diagonal, and
%! ## the border masking.
%! args = scene (7, 3);
%! [t, v, d] = tov_marchfront (args{:});
%! assert (size (t), [7 7 7]);
%! assert (squeeze (t(4, 4, 2:6))', single ([2 1 0 1 2]));
%! assert (t(5, 5, 5), single (1 + 1 / sqrt (2) + 1 / sqrt (3)), -4 * eps ("single"));
%! assert (t(:, :, 7), zeros (7, "single"));
%! assert (d(5, 5, 5), single (sqrt (3)));
%! args{4} = 1;
%! [t, v, d] = tov_marchfront (args{:});
%! assert (t(5, 5, 5), single (sqrt (3)), -4 * eps ("single"));

%!test
%! ## Two seeds, a wall with a gap, an unreachable pocket, seed values and
%! ## start times carried along.
%! args = scene (21);
%! args{3}(:) = false;
%! args{3}(5, 5) = true;
%! args{3}(15, 16) = true;
%! args{2}(2:17, 11) = false;           # a wall with its gap at rows 18-20
%! args{1}(8, 16) = 0;                  # never entered
%! args{6} = zeros (21, "single");
%! args{6}(5, 5) = 7.5;
%! args{6}(15, 16) = -2;
%! args{7} = zeros (21, "single");
%! args{7}(15, 16) = 100;               # starts late: seed 1 gets there first
%! [t, v, d] = tov_marchfront (args{:});
%! assert (t(15, 16), single (100));
%! assert (v(15, 16), single (-2));
%! assert (v(5, 20), single (7.5));
%! assert (t(8, 16), single (Inf));
%! assert (isnan (v(8, 16)) && isnan (d(8, 16)));
%! assert (t(5, 12) > hypot (13, 6) + hypot (13, 1));   # round the wall's end
%! assert (d(5, 12), single (7));
%! ## Numbered seeds instead: 1 and 2 in column-major order.
%! args{6} = args{7} = [];
%! [t, v, d] = tov_marchfront (args{:});
%! assert (v(5, 5), single (1));
%! assert (v(15, 16), single (2));
%! assert (v(15, 20), single (2));

%!test
%! ## A target stops the march once it is accepted; the pixels not reached
%! ## by then are Inf (0 outside the mask), NaN in the other outputs.
%! args = scene (31);
%! [full, fv, fd] = tov_marchfront (args{:});
%! args{5} = zeros (31);
%! args{5}(16, 20) = 1;
%! [t, v, d] = tov_marchfront (args{:});
%! assert (t(16, 20), single (4));
%! reached = isfinite (t) & args{2};
%! assert (t(reached), full(reached));
%! assert (all (full(reached) <= 4));
%! assert (all (full(! reached & args{2}) >= 4));
%! assert (all (isnan (v(! reached)) & isnan (d(! reached))));
%! assert (t(! args{2}), zeros (nnz (! args{2}), 1, "single"));
%! assert (t(16, 28), single (Inf));

%!test
%! ## Type 2 marches nothing: the three outputs as forged, all zero.
%! args = scene (6);
%! args{4} = 2;
%! [t, v, d] = tov_marchfront (args{:});
%! assert ({t, v, d}, {zeros(6, "single"), zeros(6, "single"), zeros(6, "single")});
%! ## nor does it test a target of any size or class, or the start times.
%! args{5} = {1};
%! assert (march_error (args{:}), "zel_mex2tov: the argument is a cell array, not a numeric or logical image");
%! args{5} = complex (ones (2, 3));
%! args{6} = ones (6, "single");
%! args{7} = NaN (6, "single");
%! [t, v, d] = tov_marchfront (args{:});
%! assert (isequal (t, v, d, zeros (6, "single")));

%!test
%! ## The count messages come first, before any argument is converted.
%! bad = {{}, {}, {}, {}, {}, {}, {}, {}};
%! for n = [0 1 6 8]
%!   for nout = 0:4
%!     try
%!       switch (nout)
%!         case 0, tov_marchfront (bad{1:n});
%!         case 1, a = tov_marchfront (bad{1:n});
%!         case 2, [a, b] = tov_marchfront (bad{1:n});
%!         case 3, [a, b, c] = tov_marchfront (bad{1:n});
%!         case 4, [a, b, c, e] = tov_marchfront (bad{1:n});
%!       endswitch
%!       error ("no error");
%!     catch err
%!       assert (err.message, "tov_marchfront: Wrong number of input arguments.");
%!     end_try_catch
%!   endfor
%! endfor
%! for nout = [0 1 2 4]
%!   try
%!     switch (nout)
%!       case 0, tov_marchfront (bad{1:7});
%!       case 1, a = tov_marchfront (bad{1:7});
%!       case 2, [a, b] = tov_marchfront (bad{1:7});
%!       case 4, [a, b, c, e] = tov_marchfront (bad{1:7});
%!     endswitch
%!     error ("no error");
%!   catch err
%!     assert (err.message, "tov_marchfront: Wrong number of output arguments.");
%!   end_try_catch
%! endfor

%!test
%! ## What the bridge refuses, in argument order: 1, 2 and 3 before the
%! ## type, the type before 5, 6 and 7.
%! a = scene (6);
%! cases = {
%!   1, {1},             "zel_mex2tov: the argument is a cell array, not a numeric or logical image";
%!   1, [],              "zel_mex2tov: the argument is an empty double array; an image needs at least one pixel";
%!   1, "abc",           "zel_mex2tov: the argument is a char array, not a numeric or logical image";
%!   2, sparse(a{2}),   "zel_mex2tov: the argument is a sparse array; images must be full";
%!   2, struct("a", 1), "zel_mex2tov: the argument is a struct array, not a numeric or logical image";
%!   3, zeros(0, 6),    "zel_mex2tov: the argument is an empty double array; an image needs at least one pixel";
%!   3, @sin,            "zel_mex2tov: the argument is a function_handle array, not a numeric or logical image";
%!   6, {2},             "zel_mex2tov: the argument is a cell array, not a numeric or logical image";
%!   7, sparse(true(6)), "zel_mex2tov: the argument is a sparse array; images must be full"};
%! for k = 1:rows (cases)
%!   args = a;
%!   args{cases{k, 1}} = cases{k, 2};
%!   args{4} = 2.5;
%!   if (cases{k, 1} >= 5)
%!     exp = "Argument 4 should be an integer scalar.";
%!   else
%!     exp = cases{k, 3};
%!   endif
%!   assert (march_error (args{:}), exp);
%!   args{4} = 0;
%!   assert (march_error (args{:}), cases{k, 3});
%! endfor

%!test
%! ## The type: anything but an integer scalar is refused; integers of any
%! ## class are read by their class.
%! args = scene (8);
%! refused = {2.5, -0.5, NaN, Inf, [0 1], [], "0", {0}, true, 1i, single(0.5), int64(2^40), 2^31};
%! for k = 1:numel (refused)
%!   args{4} = refused{k};
%!   assert (march_error (args{:}), "Argument 4 should be an integer scalar.");
%! endfor
%! args{4} = 1;
%! [s1, s2, s3] = tov_marchfront (args{:});
%! for type = {int32(1), uint8(1), single(1), int16(1)}
%!   args{4} = type{1};
%!   [t1, t2, t3] = tov_marchfront (args{:});
%!   assert ({t1, t2, t3}, {s1, s2, s3});
%! endfor
%! args{4} = single (2);
%! [t1, t2, t3] = tov_marchfront (args{:});
%! assert (t1, zeros (8, "single"));
%! for type = {3, -1, int8(3), uint32(7), -2^31}
%!   args{4} = type{1};
%!   assert (march_error (args{:}), "type invalid: should be value between 0-2");
%! endfor

%!test
%! ## Dimensionality before sizes, sizes before data types, the first
%! ## argument's type before the mask's, the mask's before the seed's.
%! a = scene (6);
%! sf = "?th argument of wrong data type: should be tovimage of type sfloat.";
%! b8 = "wrong data type: should be tovimage of type bin8";
%! cases = {
%!   {single(1), true, 1},                           "dimensionality not supported";
%!   {single(1:6), true(1, 6), 1},                   "dimensionality not supported";
%!   {single(1:6)', true(5, 1), 1},                  "dimensionality not supported";
%!   {ones(3, 3, 3, 3, "single"), true(2), 1},       "dimensionality not supported";
%!   {ones(6, "single"), false(6, 5), false(6)},     "tov_ImagesCompareTwo: sizes differ (6x6 and 6x5)";
%!   {ones(6), false(6, 6, 2), false(6)},            "tov_ImagesCompareTwo: dimensionality differs (2 and 3)";
%!   {ones(6), false(6), false(5, 6)},               "tov_ImagesCompareTwo: sizes differ (6x6 and 5x6)";
%!   {ones(6), uint8(a{2}), a{3}},                   sf;
%!   {int16(a{1}), uint8(a{2}), a{3}},               sf;
%!   {a{1}, uint8(a{2}), ones(6)},                   b8;
%!   {a{1}, a{2}, double(a{3})},                     b8;
%!   {a{1}, a{2}, uint8(a{3})},                      b8};
%! for k = 1:rows (cases)
%!   args = a;
%!   args(1:3) = cases{k, 1};
%!   assert ({k, march_error(args{:})}, {k, cases{k, 2}});
%! endfor

%!test
%! ## Border scan: offsets along dimension 0 first, then along dimension 1;
%! ## at one offset m[o], m[N-1-o], sd[o], sd[N-1-o].
%! mb = "not all boundary elements in the mask image are zero";
%! sb = "not all boundary elements in the seed image are zero";
%! a = scene (6);
%! ## {mask pixels, seed pixels, expected}
%! cases = {
%!   [6 3],        [],           mb;    # last row: a mirror of the second pass
%!   [],           [3 6],        sb;
%!   [6 3],        [3 1],        sb;    # the seed in the first pass wins
%!   [3 1],        [6 3],        mb;
%!   [3 6],        [4 1],        mb;    # one offset: the mask's mirror first
%!   [1 1],        [1 1],        mb;
%!   [4 6],        [4 6],        mb};
%! for k = 1:rows (cases)
%!   args = a;
%!   for p = cases{k, 1}'
%!     args{2}(p(1), p(2)) = true;
%!   endfor
%!   for p = cases{k, 2}'
%!     args{3}(p(1), p(2)) = true;
%!   endfor
%!   assert ({k, march_error(args{:})}, {k, cases{k, 3}});
%! endfor
%! ## 3-D: the faces across dimension 2 first, then 1, then 0.
%! a = scene (5, 3);
%! cases = {
%!   [3 5 3], [1 3 3], mb;              # mask on a face of the second pass
%!   [1 3 3], [3 5 3], sb;
%!   [3 3 5], [3 5 3], mb;
%!   [3 1 3], [3 3 1], sb;
%!   [5 3 3], [],      mb;
%!   [],      [3 3 5], sb};
%! for k = 1:rows (cases)
%!   args = a;
%!   if (! isempty (cases{k, 1}))
%!     p = num2cell (cases{k, 1});
%!     args{2}(p{:}) = true;
%!   endif
%!   if (! isempty (cases{k, 2}))
%!     p = num2cell (cases{k, 2});
%!     args{3}(p{:}) = true;
%!   endif
%!   assert ({k, march_error(args{:})}, {k, cases{k, 3}});
%! endfor

%!test
%! ## The border test follows the data types and precedes seedprop,
%! ## timeprop and the type.
%! args = scene (6);
%! args{2}(1, 1) = true;
%! args{3} = uint8 (args{3});
%! assert (march_error (args{:}), "wrong data type: should be tovimage of type bin8");
%! args{3} = logical (args{3});
%! args{4} = 3;
%! args{6} = ones (6, "single");
%! assert (march_error (args{:}), "not all boundary elements in the mask image are zero");

%!test
%! ## Seedprop and timeprop: both or neither, each compared and typed in
%! ## turn, all before the type.
%! a = scene (6);
%! a{4} = 3;
%! s = ones (6, "single");
%! pair = "seedprop as well timeprop should be supplied simultaous or not";
%! sf = "?th argument of wrong data type: should be tovimage of type sfloat.";
%! cases = {
%!   s,              [],              pair;
%!   [],             s,               pair;
%!   zeros(0, 3),   s,               pair;
%!   ones(6),       s,               sf;
%!   s,              ones(6),        sf;
%!   ones(5, 6),    ones(6),        "tov_ImagesCompareTwo: sizes differ (6x6 and 5x6)";
%!   ones(6),       ones(6, 7),     sf;
%!   s,              ones(6, 7),     "tov_ImagesCompareTwo: sizes differ (6x6 and 6x7)";
%!   s,              true(6),        sf;
%!   s,              s,               "type invalid: should be value between 0-2"};
%! for k = 1:rows (cases)
%!   args = a;
%!   args(6:7) = cases(k, 1:2);
%!   assert ({k, march_error(args{:})}, {k, cases{k, 3}});
%! endfor

%!test
%! ## Failures of the march itself come back from the library.
%! args = scene (6);
%! args{6} = ones (6, "single");
%! args{7} = zeros (6, "single");
%! args{7}(3, 3) = NaN;
%! assert (march_error (args{:}),
%!         "tov_FastMarching_PlaneWave: the start time of the seed at pixel 14 (counted from 0) is not finite");
%! args{7}(3, 3) = 0;
%! args{5} = ones (6, 5);
%! args{4} = 1;
%! assert (march_error (args{:}),
%!         "tov_FastMarching_SphericalWave: the target image is 6x5 but the speed image is 6x6");
%! args{5} = single (1i * ones (6));
%! assert (march_error (args{:}),
%!         "tov_FastMarching_SphericalWave: the target image is of type scomplex; it must be real");
%! args{5} = zeros (6, "int8");
%! args{5}(3, 4) = -1;
%! args{4} = 0;
%! [t, v, d] = tov_marchfront (args{:});
%! assert (t(3, 4), single (1));    # the last of the four pixels set to time 1
%! assert (isinf (t(3, 5)));

%!test
%! ## Output 1 is zero wherever the mask is not 1, reached or not; pixels in
%! ## the mask that the front cannot reach stay Inf. (A mask byte of 2 cannot
%! ## come from the host: Octave's logical arrays hold only 0 and 1; the
%! ## library's tests cover it.)
%! args = scene (12);
%! args{2}(4:9, 8) = false;
%! args{1}(3, 3) = NaN;
%! [t, v, d] = tov_marchfront (args{:});
%! assert (t(4:9, 8), zeros (6, 1, "single"));
%! assert (t(3, 3), single (Inf));
%! assert (isnan (v(3, 3)) && isnan (v(5, 8)));

%!test
%! txt = regexprep (evalc ("help tov_marchfront"), '\s+', ' ');
%! assert (! isempty (strfind (txt, "[OUT1, OUT2, OUT3] = tov_marchfront(IN, MASK, SEED, TYPE, OPT, SEEDPROP, TIMEPROP)")));
