## CASES = warp_bad_inputs (IMG, SV0)
## The bad arguments both displacement warps refuse, with the message each
## gets, in order of precedence: one row breaks only its own check. IMG is a
## 4-by-5 double image and SV0 a zero 4-by-5-by-2 field.
function cases = warp_bad_inputs (img, sv0)
  cases = {
    "Usage: fieldwarp(in, sv).", {};
    "Usage: fieldwarp(in, sv).", {img};
    "Usage: fieldwarp(in, sv).", {single(img)};
    "Usage: fieldwarp(in, sv).", {img, sv0, 1};
    "Input must be 2D double array.", {single(img), sv0};
    "Input must be 2D double array.", {int16(img), sv0};
    "Input must be 2D double array.", {true(4, 5), sv0};
    "Input must be 2D double array.", {cat(3, img, img), sv0};
    "Input must be 2D double array.", {single(img), single(sv0)};
    "Input must be 2D double array.", {"abcd", sv0};
    "Input must be 2D double array.", {{1}, sv0};
    "Shift must be 3D double array.", {img, single(sv0)};
    "Shift must be 3D double array.", {img, zeros(4, 5)};
    "Shift must be 3D double array.", {img, zeros(4, 5, 2, 2)};
    "Shift must be 3D double array.", {img, single(zeros(5, 5, 2))};
    "Shift must be 3D double array.", {img, zeros(4, 5, 1)};    # a trailing 1 is dropped
    "Shift image and input image must have same dimensions.", {img, zeros(5, 5, 2)};
    "Shift image and input image must have same dimensions.", {img, zeros(4, 4, 2)};
    "Shift image and input image must have same dimensions.", {img, zeros(5, 5, 3)};
    "Shift image must have two elements along 3rd dimension.", {img, zeros(4, 5, 3)};
    "Shift image must have two elements along 3rd dimension.", {img, zeros(4, 5, 0)};
  };
endfunction
