load 'docs/plots/style.gp'
draw = "set title 'laplace: the title letters relaxed in the frame (60, 60)-(260, 140), random rounding'; \
  set logscale x; set logscale y; set xrange [1:20000]; set xlabel 'step'; set ylabel 'change in one step (cell value)'; \
  set y2label 'mean value of the free cells (cell value)'; set y2tics; set ytics nomirror; \
  set key right bottom; \
  plot thinned using 1:4 with lines lw 1 title 'largest |change|', '' using 1:5 with lines lw 2 title 'mean |change|', \
       '' using 1:6 axes x1y2 with lines lw 2 lc 'black' title 'mean value (right axis)'; \
  unset y2tics; unset y2label; set ytics mirror"
load 'docs/plots/output.gp'
