# Reads the Group Info files an import of fixtures/archiver-group wrote with
# independent readers (icalendar, csv, json) and checks them. Prints "ok" or the
# first difference.
import csv, datetime, io, json, os, sys
import icalendar

folder = sys.argv[1]

def expect(what, got, want):
    if got != want:
        sys.exit("%s: %r, expected %r" % (what, got, want))

def text(name):
    return open(os.path.join(folder, name), encoding="utf-8", newline="").read()

calendar = icalendar.Calendar.from_ical(text("calendar.ics"))
events = {str(e["SUMMARY"]): e for e in calendar.walk("VEVENT")}
expect("events", sorted(events), ["Founders' day", "Rehearsal", "Summer concert"])
rehearsal = events["Rehearsal"]
start = rehearsal.decoded("DTSTART")
expect("rehearsal start", (start.isoformat(), str(start.tzinfo)), ("2004-04-05T14:00:00-04:00", "America/New_York"))
expect("rehearsal repeats", rehearsal["RRULE"].to_ical(), b"FREQ=WEEKLY")
expect("rehearsal place", str(rehearsal["LOCATION"]), "Town hall")
founders = events["Founders' day"]
expect("founders' day", founders.decoded("DTSTART"), datetime.date(2004, 4, 7))
expect("founders' day repeats", founders["RRULE"].to_ical(), b"FREQ=YEARLY")
expect("concert place", str(events["Summer concert"]["LOCATION"]), "Park, bandstand")

members = list(csv.reader(io.StringIO(text("members.csv"))))
expect("members", members, [["ID", "Name", "Joined", "Role", "E-mail"],
                            ["fjones", "Fred Jones", "2000-01-01", "OWNER", "fred@..."],
                            ["ann.lee_99", 'Ann, "the" Lee', "2001-01-01", "MEMBER", ""]])
table = list(csv.reader(io.StringIO(text("database/Instruments.csv"))))
expect("table", table[1], ["Fred", "Tuba, BBb", "1999"])

links = json.loads(text("links.json"))
expect("top links", [l["address"] for l in links["links"]], ["http://brass.example.org/news"])
makers = links["folders"][0]
expect("folder", makers["name"], "Makers")
expect("folder link", makers["links"][0]["title"], 'Valve makers, "old" & new')
expect("nested folder", makers["folders"][0]["links"][0]["address"], "http://mp.example.org/guide")
if 'HREF="http://valves.example.org/?a=1&amp;b=2"' not in text("links.html"):
    sys.exit("links.html lacks the escaped address")

polls = json.loads(text("polls.json"))
expect("polls", [(p["question"], [(c["text"], c["votes"]) for c in p["choices"]]) for p in polls],
       [("Best march?", [("Colonel Bogey", 5), ("Stars and Stripes", 7)])])
about = json.loads(text("about.json"))
expect("description", about["description"], "Players of brass instruments.")
expect("name field", {"label": "name", "value": "BrassHands"} in about["fields"], True)
print("ok")
