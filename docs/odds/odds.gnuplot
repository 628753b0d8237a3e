# Draws odds.svg from odds.csv (racesim --csv): win chance and mean payout against a horse's ratio.
set terminal svg size 760,620 font "DejaVu Sans,12" background rgb "white"
set output "odds.svg"
set datafile separator ","
set key autotitle columnhead
set multiplot layout 2,1 title "What a horse's ratio means: 10 million races by the game's rules"

set xrange [0.5:100.5]
set xtics 10
set mxtics 2
set grid xtics ytics mxtics lc rgb "#dddddd"
set lmargin 11

set ylabel "win chance (%)"
set yrange [0:*]
set key top right
plot "odds.csv" using 1:(100*$4):(100*$5) with yerrorbars pt 7 ps 0.4 lc rgb "#1f5fa8" title "win chance, 95% interval", \
     "" using 1:(100/($1+1)) with lines dt 2 lw 1.5 lc rgb "#b03030" title "break-even: 1 in (ratio + 1)"

set xlabel "ratio of the horse (\"1 - ratio\")"
set ylabel "mean payout of a stake of 1"
set yrange [-0.5:*]
set key top right
plot "odds.csv" using 1:6:7 with yerrorbars pt 7 ps 0.4 lc rgb "#2a7a2a" title "mean payout, 95% interval", \
     0 with lines lw 1 lc rgb "#444444" title "break-even"

unset multiplot
