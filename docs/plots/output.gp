# Draws `draw` into OUT.png.
set terminal pngcairo size 860,520 font "sans,11" background "white"
set output out.".png"
@draw
unset output
