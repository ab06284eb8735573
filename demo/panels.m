## PICTURE = panels (P1, P2, ...)
## Pictures side by side on white, each enlarged by a whole factor (nearest
## neighbour, so pixels stay visible as pixels) until it is at least 256
## pixels high, then set on a common height. Grey pictures become RGB when
## any panel is in colour. Values are expected in [0, 1].
function picture = panels (varargin)
  rgb = any (cellfun (@(p) size (p, 3) == 3, varargin));
  parts = cell (1, numel (varargin));
  for k = 1:numel (varargin)
    p = varargin{k};
    f = ceil (256 / rows (p));
    p = p(kron (1:rows (p), ones (1, f)), kron (1:columns (p), ones (1, f)), :);
    if (rgb && size (p, 3) == 1)
      p = repmat (p, [1 1 3]);
    endif
    parts{k} = p;
  endfor
  H = max (cellfun (@rows, parts));
  C = 1 + 2 * rgb;
  picture = ones (H, 0, C);
  for k = 1:numel (parts)
    p = parts{k};
    p(end+1:H, :, :) = 1;
    if (k > 1)
      picture = [picture, ones(H, 8, C)];
    endif
    picture = [picture, p];
  endfor
endfunction
