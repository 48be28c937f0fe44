load 'docs/plots/style.gp'
draw = "set title 'diffcomp: random-rounded bytes and their running mean (restarted at step 5000) against the reals'; \
  set logscale xy; set xrange [1:30000]; set xlabel 'step'; set ylabel 'mean |difference| over the free interior cells (cell value)'; \
  set key left top; \
  plot thinned using 1:2 with lines lw 2 title 'mean |real - byte|', \
       '' using 1:4 with lines lw 2 title 'mean |real - running mean|'"
load 'docs/plots/output.gp'
