load 'docs/plots/style.gp'
draw = "set title 'wave100: energy of the wave, sources on, then silenced under damping divisor 64, then 2'; \
  set logscale y; set xlabel 'step'; set ylabel 'energy (cell value^2)'; \
  set y2label 'damping divisor; amplitude / 2 (cell value)'; set y2tics; set ytics nomirror; set y2range [0:70]; \
  set key right center; \
  plot csv using 1:7 with lines lw 2 title 'energy: kinetic + potential', '' using 1:5 with lines lw 1 title 'kinetic', \
       '' using 1:6 with lines lw 1 title 'potential', \
       '' using 1:3 axes x1y2 with steps lc 'black' dt 2 title 'damping divisor (right axis)', \
       '' using 1:(column(4)/2) axes x1y2 with steps lc 'gray40' dt 3 title 'amplitude / 2 (right axis)'; \
  unset y2tics; unset y2label; set ytics mirror"
load 'docs/plots/output.gp'
