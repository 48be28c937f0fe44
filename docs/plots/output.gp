# Draws `draw` twice: into OUT.svg and into OUT.png.
do for [format in "svg png"] {
  if (format eq "svg") {
    set terminal svg size 860,520 dynamic font "sans,12" background "white"
  } else {
    set terminal pngcairo size 860,520 font "sans,11" background "white"
  }
  set output out.".".format
  @draw
  unset output
}
