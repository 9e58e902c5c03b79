#!/usr/bin/env python3
"""The school of a 排课 database as a FET data file, and FET's timetable scored
with the figures bench_autoschedule reports.

    school2fet.py write [--hard] <pkmaindata.db> <out.fet>
    school2fet.py score <pkmaindata.db> <out.fet> <FET output folder>

The FET file holds the same hard rules as the automatic completion (each
class subject's weekly quota, taught by the class's teacher; no class or
teacher twice in a slot; teachers' and subjects' blocked slots; the fixed
lessons, as a locked lesson of every class; a subject's room, one lesson in
it at a time; double periods, as lessons of two periods that start where a
double may: not across the noon break) plus, without --hard, the two school
norms of the comparison: no free period inside a class's day or before its
first lesson, and the lessons of a subject with two or three a week at least
two days apart (weight 95 %).  Combined classes are left out (the schools
compared have none).
"""
import os
import re
import sqlite3
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri"]


def school(db):
    con = sqlite3.connect(db)
    periods = con.execute("select jnall from tb_set_sys_jieshu").fetchone()[0] or 8
    grades = con.execute("select nj, njmc, bjn from tbnianji order by nj").fetchall()
    teacher_of = {}
    for nj, bj, xk, xm in con.execute("select nj, bj, xk, xm from tbbjjs order by ID"):
        teacher_of.setdefault((nj, bj, xk), xm)
    quotas = []
    seen = set()
    for nj, bj, xk, ks in con.execute("select nj, bj, xk, ks from tbbjxkkeshi order by ID"):
        if (nj, bj, xk) in seen or not ks:
            continue
        seen.add((nj, bj, xk))
        quotas.append((nj, bj, xk, ks, teacher_of.get((nj, bj, xk), "")))
    subjects = [r[0] for r in con.execute("select xk from tbxueke order by px")]
    blocked_subject = {}
    for xk, jc in con.execute("select xk, jc from tb_set_xk_hd"):
        blocked_subject.setdefault(xk, set()).add(jc)
    blocked_teacher = {}
    for xm, jc in con.execute("select xm, jc from tb_set_js_hd"):
        blocked_teacher.setdefault(xm, set()).add(jc)
    fixed = sorted({jc for (jc,) in con.execute("select jc from tb_gudingPk") if jc % 10 <= periods})
    return periods, grades, quotas, subjects, blocked_subject, blocked_teacher, fixed


def rooms_and_doubles(db):
    """The rooms (name -> capacity), each subject's room (by grade and
    subject) and each class subject's double periods."""
    con = sqlite3.connect(db)
    tables = {r[0] for r in con.execute("select name from sqlite_master where type='table'")}
    rooms, room_of, doubles = {}, {}, {}
    if "tb_set_changdi" in tables:
        names = {}
        for ident, mc, rl in con.execute("select ID, mc, rl from tb_set_changdi order by ID"):
            names[ident] = mc
            rooms[mc] = rl or 1
        for cd, xk, nj in con.execute("select cd, xk, nj from tb_set_changdi_xk order by ID"):
            if cd in names:
                room_of.setdefault((nj, xk), names[cd])
    if "tb_set_liantang" in tables:
        for nj, bj, xk, ts in con.execute("select nj, bj, xk, ts from tb_set_liantang"):
            doubles[(nj, bj, xk)] = ts or 0
    return rooms, room_of, doubles


def morning_periods(periods):
    """Periods before the noon break (slot::morningPeriods in core/slotcode.h)."""
    return 5 if periods >= 8 else 4


def class_name(nj, bj):
    return "G%dC%d" % (nj, bj)


def slot(jc):
    return DAYS[jc // 10 - 1], str(jc % 10)


def write(db, out, norms=True):
    periods, grades, quotas, subjects, blocked_subject, blocked_teacher, fixed = school(db)
    rooms, room_of, doubles = rooms_and_doubles(db)
    x = ['<?xml version="1.0" encoding="UTF-8"?>', '<fet version="6.8.5">',
         "<Institution_Name>sample</Institution_Name>", "<Comments></Comments>"]
    x.append("<Days_List><Number_of_Days>5</Number_of_Days>")
    x += ["<Day><Name>%s</Name></Day>" % d for d in DAYS]
    x.append("</Days_List><Hours_List><Number_of_Hours>%d</Number_of_Hours>" % periods)
    x += ["<Hour><Name>%d</Name></Hour>" % (p + 1) for p in range(periods)]
    x.append("</Hours_List><Subjects_List>")
    names = list(dict.fromkeys(subjects + [q[2] for q in quotas] + ["班会"]))
    x += ["<Subject><Name>%s</Name><Comments></Comments></Subject>" % escape(s) for s in names]
    x.append("</Subjects_List><Activity_Tags_List></Activity_Tags_List><Teachers_List>")
    teachers = sorted({q[4] for q in quotas if q[4]})
    x += ["<Teacher><Name>%s</Name><Target_Number_of_Hours>0</Target_Number_of_Hours>"
          "<Qualified_Subjects></Qualified_Subjects><Comments></Comments></Teacher>" % escape(t) for t in teachers]
    x.append("</Teachers_List><Students_List>")
    for nj, njmc, bjn in grades:
        x.append("<Year><Name>G%d</Name><Number_of_Students>0</Number_of_Students><Comments></Comments>" % nj)
        x += ["<Group><Name>%s</Name><Number_of_Students>0</Number_of_Students><Comments></Comments></Group>"
              % class_name(nj, bj) for bj in range(1, bjn + 1)]
        x.append("</Year>")
    x.append("</Students_List><Activities_List>")
    ident = 0
    spread = []   # activity groups of two or three a week
    locked = []   # (activity, jc)
    classes = {(nj, bj) for nj, _, bjn in grades for bj in range(1, bjn + 1)}

    in_room = []  # (activity, room)

    def activity(teacher, subject, students, total, group, duration=1):
        nonlocal ident
        ident += 1
        x.append("<Activity>%s<Subject>%s</Subject><Students>%s</Students><Duration>%d</Duration>"
                 "<Total_Duration>%d</Total_Duration><Id>%d</Id><Activity_Group_Id>%d</Activity_Group_Id>"
                 "<Active>true</Active><Comments></Comments></Activity>"
                 % ("<Teacher>%s</Teacher>" % escape(teacher) if teacher else "", escape(subject), students,
                    duration, total, ident, group or ident))
        return ident

    for nj, bj, xk, ks, xm in quotas:
        if (nj, bj) not in classes or not xm:
            continue
        first = ident + 1
        pairs = min(doubles.get((nj, bj, xk), 0), ks // 2)
        lengths = [2] * pairs + [1] * (ks - 2 * pairs)
        ids = [activity(xm, xk, class_name(nj, bj), ks, first if len(lengths) > 1 else 0, n) for n in lengths]
        if (nj, xk) in room_of:
            in_room += [(i, room_of[(nj, xk)]) for i in ids]
        if ks in (2, 3):
            spread.append(ids)
    for nj, bj in sorted(classes):
        for jc in fixed:
            locked.append((activity("", "班会", class_name(nj, bj), 1, 0), jc))
    x.append("</Activities_List><Buildings_List></Buildings_List><Rooms_List>")
    x += ["<Room><Name>%s</Name><Building></Building><Capacity>%d</Capacity><Virtual>false</Virtual>"
          "<Comments></Comments></Room>" % (escape(r), 1000 * cap) for r, cap in rooms.items()]
    x.append("</Rooms_List>")

    x.append("<Time_Constraints_List><ConstraintBasicCompulsoryTime><Weight_Percentage>100</Weight_Percentage>"
             "<Active>true</Active><Comments></Comments></ConstraintBasicCompulsoryTime>")
    for xm in teachers:
        times = sorted(jc for jc in blocked_teacher.get(xm, ()) if jc % 10 <= periods)
        if not times:
            continue
        x.append("<ConstraintTeacherNotAvailableTimes><Weight_Percentage>100</Weight_Percentage>"
                 "<Teacher>%s</Teacher><Number_of_Not_Available_Times>%d</Number_of_Not_Available_Times>"
                 % (escape(xm), len(times)))
        x += ["<Not_Available_Time><Day>%s</Day><Hour>%s</Hour></Not_Available_Time>" % slot(jc) for jc in times]
        x.append("<Active>true</Active><Comments></Comments></ConstraintTeacherNotAvailableTimes>")
    week = [(d + 1) * 10 + p + 1 for d in range(5) for p in range(periods)]
    for xk, times in sorted(blocked_subject.items()):
        free = [jc for jc in week if jc not in times]
        x.append("<ConstraintActivitiesPreferredTimeSlots><Weight_Percentage>100</Weight_Percentage>"
                 "<Teacher_Name></Teacher_Name><Students_Name></Students_Name><Subject_Name>%s</Subject_Name>"
                 "<Activity_Tag_Name></Activity_Tag_Name><Duration></Duration>"
                 "<Number_of_Preferred_Time_Slots>%d</Number_of_Preferred_Time_Slots>" % (escape(xk), len(free)))
        x += ["<Preferred_Time_Slot><Preferred_Day>%s</Preferred_Day><Preferred_Hour>%s</Preferred_Hour>"
              "</Preferred_Time_Slot>" % slot(jc) for jc in free]
        x.append("<Active>true</Active><Comments></Comments></ConstraintActivitiesPreferredTimeSlots>")
    for a, jc in locked:
        x.append("<ConstraintActivityPreferredStartingTime><Weight_Percentage>100</Weight_Percentage>"
                 "<Activity_Id>%d</Activity_Id><Preferred_Day>%s</Preferred_Day><Preferred_Hour>%s</Preferred_Hour>"
                 "<Permanently_Locked>true</Permanently_Locked><Active>true</Active><Comments></Comments>"
                 "</ConstraintActivityPreferredStartingTime>" % ((a,) + slot(jc)))
    if doubles:
        # A double period starts where its two periods fit: not across the noon break.
        noon = morning_periods(periods)
        starts = [(d, h) for d in DAYS for h in range(1, periods) if h != noon]
        x.append("<ConstraintActivitiesPreferredStartingTimes><Weight_Percentage>100</Weight_Percentage>"
                 "<Teacher_Name></Teacher_Name><Students_Name></Students_Name><Subject_Name></Subject_Name>"
                 "<Activity_Tag_Name></Activity_Tag_Name><Duration>2</Duration>"
                 "<Number_of_Preferred_Starting_Times>%d</Number_of_Preferred_Starting_Times>" % len(starts))
        x += ["<Preferred_Starting_Time><Preferred_Starting_Day>%s</Preferred_Starting_Day>"
              "<Preferred_Starting_Hour>%d</Preferred_Starting_Hour></Preferred_Starting_Time>" % s for s in starts]
        x.append("<Active>true</Active><Comments></Comments></ConstraintActivitiesPreferredStartingTimes>")
    if not norms:
        spread = []
    for ids in spread:
        x.append("<ConstraintMinDaysBetweenActivities><Weight_Percentage>95</Weight_Percentage>"
                 "<Consecutive_If_Same_Day>true</Consecutive_If_Same_Day><Number_of_Activities>%d"
                 "</Number_of_Activities>%s<MinDays>2</MinDays><Active>true</Active><Comments></Comments>"
                 "</ConstraintMinDaysBetweenActivities>"
                 % (len(ids), "".join("<Activity_Id>%d</Activity_Id>" % i for i in ids)))
    if norms:
        x.append("<ConstraintStudentsMaxGapsPerWeek><Weight_Percentage>100</Weight_Percentage><Max_Gaps>0</Max_Gaps>"
                 "<Active>true</Active><Comments></Comments></ConstraintStudentsMaxGapsPerWeek>")
        x.append("<ConstraintStudentsEarlyMaxBeginningsAtSecondHour><Weight_Percentage>100</Weight_Percentage>"
                 "<Max_Beginnings_At_Second_Hour>0</Max_Beginnings_At_Second_Hour><Active>true</Active>"
                 "<Comments></Comments></ConstraintStudentsEarlyMaxBeginningsAtSecondHour>")
    x.append("</Time_Constraints_List><Space_Constraints_List><ConstraintBasicCompulsorySpace>"
             "<Weight_Percentage>100</Weight_Percentage><Active>true</Active><Comments></Comments>"
             "</ConstraintBasicCompulsorySpace>")
    x += ["<ConstraintActivityPreferredRoom><Weight_Percentage>100</Weight_Percentage><Activity_Id>%d</Activity_Id>"
          "<Room>%s</Room><Permanently_Locked>true</Permanently_Locked><Active>true</Active><Comments></Comments>"
          "</ConstraintActivityPreferredRoom>" % (a, escape(r)) for a, r in in_room]
    x.append("</Space_Constraints_List></fet>")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(x) + "\n")


def score(db, fet, outdir):
    """The figures of FET's timetable: lessons placed, class-days with a free
    period between two lessons or before the first, class subjects of three
    (two) a week with lessons on consecutive days, class subjects twice in one
    day (quota up to three, up to five)."""
    periods, grades, quotas, *_ = school(db)
    acts = {}
    for a in ET.parse(fet).getroot().iter("Activity"):
        teacher = a.findtext("Teacher") or ""
        acts[int(a.findtext("Id"))] = (a.findtext("Students"), a.findtext("Subject"), teacher,
                                       int(a.findtext("Duration") or 1))
    found = [os.path.join(r, f) for r, _, fs in os.walk(outdir) for f in fs
             if f.endswith("_data_and_timetable.fet")]
    if not found:
        sys.exit("no *_data_and_timetable.fet below " + outdir)
    # FET writes its timetable as a locked starting time of every activity.
    placed = {}
    for c in ET.parse(found[0]).getroot().iter("ConstraintActivityPreferredStartingTime"):
        ident, day, hour = c.findtext("Activity_Id"), c.findtext("Preferred_Day"), c.findtext("Preferred_Hour")
        if ident and day and hour:
            placed[int(ident)] = DAYS.index(day.strip()) * 10 + 10 + int(hour)
    days_of = {}
    busy = {}
    for ident, jc in placed.items():
        students, subject, _, duration = acts[ident]
        busy.setdefault(students, set()).update(range(jc, jc + duration))
        days_of.setdefault((students, subject), []).append(jc // 10)
    gaps = 0
    for students, slots in busy.items():
        for d in range(1, 6):
            ps = sorted(jc % 10 for jc in slots if jc // 10 == d)
            if ps and ps[-1] - len(ps) > 0:
                gaps += 1
    quota = {(class_name(nj, bj), xk): ks for nj, bj, xk, ks, _ in quotas}
    neighbours = {2: [0, 0], 3: [0, 0]}
    twice = [0, 0]  # quota up to three, up to five
    for key, ks in quota.items():
        days = days_of.get(key, [])
        if ks in neighbours:
            neighbours[ks][1] += 1
            ds = set(days)
            if any(d + 1 in ds for d in ds):
                neighbours[ks][0] += 1
        if len(days) > len(set(days)):
            twice[0] += ks <= 3
            twice[1] += ks <= 5
    lessons = sum(ks for ks in quota.values())
    real = sum(acts[i][3] for i in placed if acts[i][1] != "班会")
    print("placed %d of %d" % (real, lessons))
    print("class-days with a free period inside or before the first lesson: %d" % gaps)
    print("three a week on consecutive days: %d of %d (%.1f %%)"
          % (neighbours[3][0], neighbours[3][1], 100.0 * neighbours[3][0] / max(1, neighbours[3][1])))
    print("two a week on consecutive days: %d of %d" % tuple(neighbours[2]))
    print("class subjects twice in one day: %d of up to three a week, %d of up to five" % tuple(twice))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "write" and sys.argv[2] == "--hard":
        write(sys.argv[3], sys.argv[4], norms=False)
    elif len(sys.argv) == 5 and sys.argv[1] == "score":
        score(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)
