#!/usr/bin/env bash
# The automatic completion against Debian's FET (run as a black box) on the
# large sample school from an empty timetable, in one sitting:
#   bash scripts/fetcompare/compare.sh [runs]        (default 6 of each)
# FET gets the same hard rules and the two school norms (school2fet.py);
# its time is fet-cl's whole run (reading, generating, writing its XML
# timetable), ours bench_autoschedule's end to end (read, check, solve,
# write). Both are scored with the same figures.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-6}
command -v fet-cl >/dev/null || { echo "fet-cl is missing: apt-get install fet" >&2; exit 1; }
[ -x build/bin/paike-sample ] && [ -x build/bin/bench_autoschedule ] || bash scripts/build.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/school"
build/bin/paike-sample --large "$work/school" >/dev/null
db="$work/school/data/pkmaindata.db"
python3 scripts/fetcompare/school2fet.py write "$db" "$work/large.fet"

quiet=(--htmllevel=0 --writetimetablesstatistics=false --writetimetablesdayshorizontal=false
       --writetimetablesdaysvertical=false --writetimetablestimehorizontal=false
       --writetimetablestimevertical=false --writetimetablessubgroups=false --writetimetablesgroups=false
       --writetimetablesyears=false --writetimetablesteachers=false --writetimetablesteachersfreeperiods=false
       --writetimetablesrooms=false --writetimetablessubjects=false --writetimetablesactivitytags=false
       --writetimetablesactivities=false)
for i in $(seq "$runs"); do
  # Ours and FET's alternately, so both meet the same load.
  build/bin/bench_autoschedule --benchmark_filter='BM_LargeFromEmpty/' --benchmark_format=json \
    >"$work/ours$i.json" 2>/dev/null
  rm -rf "$work/out"
  /usr/bin/time -f "%e %M" -o "$work/time$i" \
    fet-cl --inputfile="$work/large.fet" --outputdir="$work/out" "${quiet[@]}" \
    --randomseeds10=$((i)) --randomseeds11=7 --randomseeds12=11 --randomseeds20=$((i + 3)) --randomseeds21=5 \
    --randomseeds22=13 >/dev/null 2>&1
  python3 scripts/fetcompare/school2fet.py score "$db" "$work/large.fet" "$work/out" >"$work/score$i"
done

python3 - "$work" "$runs" <<'EOF'
import json, re, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
ours, fet = [], []
for i in range(1, runs + 1):
    b = json.load(open("%s/ours%d.json" % (work, i)))["benchmarks"][0]
    ours.append(b)
    secs, kb = open("%s/time%d" % (work, i)).read().split()
    score = open("%s/score%d" % (work, i)).read()
    nums = lambda pattern: [int(x) for x in re.search(pattern, score).groups()]
    fet.append({"seconds": float(secs), "MB": int(kb) / 1024,
                "placed": nums(r"placed (\d+) of")[0],
                "gaps": nums(r"lesson: (\d+)")[0],
                "three": nums(r"three a week on consecutive days: (\d+) of (\d+)"),
                "two": nums(r"two a week on consecutive days: (\d+) of")[0],
                "twice": nums(r"twice in one day: (\d+) of up to three a week, (\d+) of up to five")})
med = statistics.median
print("runs: %d of each, alternately" % runs)
print("%-44s %18s %18s" % ("", "ours", "FET 6.8.5"))
print("%-44s %18s %18s" % ("end to end, s (median; min-max)",
      "%.2f (%.2f-%.2f)" % (med(b["real_time"] for b in ours) / 1e3, min(b["real_time"] for b in ours) / 1e3,
                            max(b["real_time"] for b in ours) / 1e3),
      "%.2f (%.2f-%.2f)" % (med(f["seconds"] for f in fet), min(f["seconds"] for f in fet), max(f["seconds"] for f in fet))))
print("%-44s %18.0f %18.0f" % ("peak memory, MB (median)", med(b["peak_MB"] for b in ours), med(f["MB"] for f in fet)))
print("%-44s %18d %18d" % ("lessons placed (of 5440)", med(b["placed"] for b in ours), med(f["placed"] for f in fet)))
print("%-44s %18d %18d" % ("class days with a gap or a late start", med(b["gap_days"] for b in ours), med(f["gaps"] for f in fet)))
print("%-44s %17.1f%% %17.1f%%" % ("three a week on neighbouring days",
      med(b["three_neighbours_pct"] for b in ours), med(100.0 * f["three"][0] / f["three"][1] for f in fet)))
print("%-44s %18d %18d" % ("two a week on neighbouring days (of 710)", med(b["two_neighbours"] for b in ours), med(f["two"] for f in fet)))
print("%-44s %18d %18d" % ("subjects twice in a day (up to 5 a week)", med(b["twice_a_day"] for b in ours), med(f["twice"][1] for f in fet)))
print("%-44s %18s %18d" % ("  of them up to 3 a week", "-", med(f["twice"][0] for f in fet)))
EOF
