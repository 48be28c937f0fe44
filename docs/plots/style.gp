# What every plot shares: CSV input with a header, English labels, a grid. Each plot script sets
# `draw` to the commands that draw it and loads `output.gp` to write it as PNG.
set datafile separator ','
set key autotitle columnhead
set grid
set key box opaque
# For a logarithmic step axis: every row up to step 200, then about 200 rows a factor e of steps.
thinned = "< awk -F, 'NR == 1 || $1 <= 200 || $1 % int($1 / 200) == 0' ".csv
