# What every plot shares: CSV input with a header, English labels, a grid. Each plot script sets
# `draw` to the commands that draw it and loads `output.gp` to write it as SVG and PNG.
set datafile separator ','
set key autotitle columnhead
set grid
set key box opaque
