load 'docs/plots/style.gp'
draw = "set multiplot layout 2,1 title 'diffvar: four integer roundings against the real lattice (interior cells but the source)'; \
  set logscale x; set xrange [1:20000]; set xlabel 'step'; \
  set ylabel 'mean of byte - real (cell value)'; set key left top; \
  plot thinned using 1:2 with lines lw 2 title 'random rounding', '' using 1:4 with lines lw 2 title 'rounding down', \
       '' using 1:6 with lines lw 2 title 'rounding half up', '' using 1:8 with lines lw 2 title 'mean plus one', \
       '' using 1:10 with lines dt 2 lc 'black' title 'real lattice mean (reference)'; \
  set logscale y; set ylabel 'RMS of byte - real (cell value)'; \
  plot thinned using 1:3 with lines lw 2 title 'random rounding', '' using 1:5 with lines lw 2 title 'rounding down', \
       '' using 1:7 with lines lw 2 title 'rounding half up', '' using 1:9 with lines lw 2 title 'mean plus one'; \
  unset logscale y; unset multiplot"
load 'docs/plots/output.gp'
