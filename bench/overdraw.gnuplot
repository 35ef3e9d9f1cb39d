# The Overdraw series that bench_frames --series writes: one line per method,
# median time per 640x480 frame against the number of extra 51x62 sprites.
#   gnuplot -e "data='overdraw.dat'; out='overdraw.png'" bench/overdraw.gnuplot
if (!exists("data")) data = 'overdraw.dat'
if (!exists("out")) out = 'overdraw.png'
set terminal pngcairo size 800,500 font ",10"
set output out
set title "One 640x480 frame of the demo's scene with N extra 51x62 sprites"
set xlabel "extra sprites N"
set ylabel "time per frame, microseconds (median of 5)"
set grid xtics ytics mytics
set key top left
# The series' N grow by 4 from 25 on: they stand at even steps, labelled with
# their own N (the first column), and time at even decades.
set xrange [-0.3:*]
set offsets 0, 0.3, 0, 0
set logscale y
set ytics ("1" 1, "10" 10, "100" 100, "1,000" 1000, "10,000" 10000)
set mytics 10
set yrange [1:10000]
plot data using 0:($2/1000):xtic(1) with linespoints lw 2 pt 7 title "span (ours)", \
     data using 0:($3/1000) with linespoints lw 2 pt 5 title "sdl (RLE blits)", \
     data using 0:($4/1000) with linespoints lw 2 pt 9 title "naive (painter's loop)", \
     data using 0:($5/1000) with linespoints lw 2 pt 13 title "floor (memcpy of the frame)"
