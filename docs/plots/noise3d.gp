load 'docs/plots/style.gp'
draw = "set title 'noise3d: RMS of the smoothed noise field and of its running average'; \
  set logscale xy; set xrange [1:20000]; set samples 200; set xlabel 'fields averaged (steps)'; set ylabel 'RMS over the interior cells (cell value)'; \
  set key left bottom; \
  plot thinned using 4:2 with lines lw 1 title 'field', '' using 4:3 with lines lw 2 title 'running average', \
       (x >= 300 ? 250 / sqrt(x) : 1/0) dt 2 lc 'black' title '250 / sqrt(n) (reference)'"
load 'docs/plots/output.gp'
