# The Overdraw series that bench_frames --series writes: one line per method,
# median time per 640x480 frame against the number of extra 51x62 sprites.
#   gnuplot -e "data='overdraw.dat'; out='overdraw.png'" bench/overdraw.gnuplot
if (!exists("data")) data = 'overdraw.dat'
if (!exists("out")) out = 'overdraw.png'
set terminal pngcairo size 800,500 font ",10"
set output out
set title "One 640x480 frame of the demo's scene with N extra 51x62 sprites"
set xlabel "extra sprites N"
set ylabel "time per frame (microseconds, median of 5)"
set logscale y
set grid
set key top left
set xtics ("0" 1, "25" 25, "100" 100, "400" 400, "1600" 1600)
set logscale x 2
set xrange [0.7:2000]
# N = 0 sits at the left edge of a logarithmic axis.
x(n) = n == 0 ? 1 : n
plot data using (x($1)):($2/1000) with linespoints lw 2 pt 7 title "span (ours)", \
     data using (x($1)):($3/1000) with linespoints lw 2 pt 5 title "sdl (RLE blits)", \
     data using (x($1)):($4/1000) with linespoints lw 2 pt 9 title "naive (painter's loop)", \
     data using (x($1)):($5/1000) with linespoints lw 2 pt 13 title "floor (memcpy of the frame)"
