#!/usr/bin/env bash
# The automatic completion against Debian's FET (run as a black box) on the
# fully booked schools with planted timetables (paike-sample --tight: N
# classes, teachers and rooms, each busy in every slot, a share of double
# periods), in one sitting:
#   bash scripts/fetcompare/compare-tight.sh [seconds] [seeds]   (default 60 s, seeds 1 2)
#   SIZES="4 6 8" DOUBLES="0 25 50" to choose the schools.
# Both get the same hard rules (school2fet.py write --hard: quotas, the
# subjects' rooms, double periods where a double may start) and the same
# time limit; ours is `paike auto` with the saved default rules, FET's
# fet-cl; each one's time is its whole run (reading, solving, writing), by
# /usr/bin/time. A run is finished when every lesson is placed.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
seeds=${2:-"1 2"}
sizes=${SIZES:-"4 5 6 7 8"}
shares=${DOUBLES:-"0 25 50"}
command -v fet-cl >/dev/null || { echo "fet-cl is missing: apt-get install fet" >&2; exit 1; }
[ -x build/bin/paike-sample ] && [ -x build/bin/paike ] || bash scripts/build.sh
work=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "files in $work" || trap 'rm -rf "$work"' EXIT

quiet=(--htmllevel=0 --writetimetablesstatistics=false --writetimetablesdayshorizontal=false
       --writetimetablesdaysvertical=false --writetimetablestimehorizontal=false
       --writetimetablestimevertical=false --writetimetablessubgroups=false --writetimetablesgroups=false
       --writetimetablesyears=false --writetimetablesteachers=false --writetimetablesteachersfreeperiods=false
       --writetimetablesrooms=false --writetimetablessubjects=false --writetimetablesactivitytags=false
       --writetimetablesactivities=false)
printf "%-14s %-5s %22s %22s\n" "school" "seed" "ours: left, s (CPU s)" "FET: left, s (CPU s)"
for n in $sizes; do
  for p in $shares; do
    for seed in $seeds; do
      school="$work/t$n-$p-$seed"
      mkdir -p "$school"
      build/bin/paike-sample --tight "$n" --doubles "$p" --seed "$seed" "$school" >/dev/null
      db="$school/data/pkmaindata.db"
      python3 scripts/fetcompare/school2fet.py write --hard "$db" "$school.fet"
      # Ours first, then FET's on the same school.
      /usr/bin/time -f "%e %U %S" -o "$school.ours.time" \
        build/bin/paike --data "$school/data" auto --seconds "$seconds" >"$school.ours" 2>&1 || true
      ours_left=$(grep -o '未排 [0-9]* 节' "$school.ours" | head -1 | grep -o '[0-9]*' || echo "?")
      /usr/bin/time -f "%e %U %S" -o "$school.fet.time" \
        fet-cl --inputfile="$school.fet" --outputdir="$school.out" --timelimitseconds="$seconds" "${quiet[@]}" \
        --randomseeds10="$seed" --randomseeds11=7 --randomseeds12=11 --randomseeds20=$((seed + 3)) \
        --randomseeds21=5 --randomseeds22=13 >"$school.fetlog" 2>&1 || true
      if grep -q "Simulation successful" "$school.fetlog"; then
        fet_left=$(python3 scripts/fetcompare/school2fet.py score "$db" "$school.fet" "$school.out" |
                   sed -n 's/placed \([0-9]*\) of \([0-9]*\)/\2 \1/p' | awk '{print $1 - $2}')
      else
        fet_left="not done"
      fi
      # (time writes "Command exited with non-zero status" first when it did)
      read -r ow ou os < <(tail -1 "$school.ours.time")
      read -r fw fu fs < <(tail -1 "$school.fet.time")
      printf "%-14s %-5s %22s %22s\n" "$n x $n, $p %" "$seed" \
        "$(printf '%s, %.1f (%.1f)' "$ours_left" "$ow" "$(echo "$ou + $os" | bc)")" \
        "$(printf '%s, %.1f (%.1f)' "$fet_left" "$fw" "$(echo "$fu + $fs" | bc)")"
    done
  done
done
