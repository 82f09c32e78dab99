# Reads the mail files an import of fixtures/archiver-group wrote, with Python's
# email parser, and checks headers, bodies and attachment bytes against the fixture.
# Prints "ok" or the first difference.
import email, email.policy, os, sys

folder, fixture = sys.argv[1], sys.argv[2]

def fail(text):
    sys.exit(text)

def read(number):
    raw = open(os.path.join(folder, "%07d.eml" % number), "rb").read()
    if b"\n" in raw.replace(b"\r\n", b"") or b"\r" in raw.replace(b"\r\n", b""):
        fail("%d: line ends other than CR LF" % number)
    mail = email.message_from_bytes(raw, policy=email.policy.default)
    for part in mail.walk():
        if part.defects:
            fail("%d: defects %r" % (number, part.defects))
    return mail

def fixture_bytes(path):
    return open(os.path.join(fixture, path), "rb").read()

def attachment(mail, name):
    for part in mail.iter_attachments():
        if part.get_filename() == name:
            return part
    fail("%s: no attachment %s" % (mail["Subject"], name))

def expect(what, got, want):
    if got != want:
        fail("%s: %r, expected %r" % (what, got, want))

m1 = read(1)
expect("1 From", m1["From"].addresses[0].addr_spec, "fred@fjones.yahoo.invalid")
expect("1 X-Sender", str(m1["X-Sender"]), "fred@fjones.yahoo.invalid")
expect("1 Return-Path", str(m1["Return-Path"]), "<fred@fjones.yahoo.invalid>")
expect("1 X-Original-From", str(m1["X-Original-From"]), '"Fred Jones" <fred@...>')
expect("1 Subject", str(m1["Subject"]), "Score for Saturday's march")
body = m1.get_body(("plain",)).get_content()
if 'Tubas & <horns> rehearse at "noon"; don\'t be late.' not in body:
    fail("1 body: %r" % body)
expect("1 score.pdf", attachment(m1, "score.pdf").get_content(), fixture_bytes("email/1_attachments/1111-score.pdf"))

m2 = read(2)
expect("2 From", m2["From"].addresses[0].addr_spec, "ann@ann-lee-99.yahoo.invalid")
expect("2 body", m2.get_content().replace("\r\n", "\n"), "My old euphonium is for sale.\nCash only.\n")

m3 = read(3)
expect("3 Cc", m3["Cc"].addresses[0].addr_spec, "bob@redacted.yahoo.invalid")
expect("3 X-Original-Cc", str(m3["X-Original-Cc"]), "Bob <bob@...>")
expect("3 stage.jpg", attachment(m3, "stage.jpg").get_content(), fixture_bytes("topics/3_attachments/2222-stage.jpg"))
notes = attachment(m3, "notes.txt")
expect("3 notes.txt", notes.get_payload(decode=True), fixture_bytes("attachments/77/3333-notes.txt"))
placeholder = [p for p in m3.walk() if p["X-Missing-Attachment"]]
expect("3 placeholders", len(placeholder), 1)
expect("3 placeholder names", str(placeholder[0]["X-Missing-Attachment"]), "program.doc")
if "program.doc" not in placeholder[0].get_content():
    fail("3 placeholder text: %r" % placeholder[0].get_content())

m6 = read(6)
expect("6 From", m6["From"].addresses[0].addr_spec, "bob@bobby.yahoo.invalid")
expect("6 setlist.txt", attachment(m6, "setlist.txt").get_payload(decode=True), fixture_bytes("email/6_attachments/5555-setlist.txt"))
expect("6 Date from postDate", m6["Date"].datetime.isoformat(), "2004-04-06T20:00:00+00:00")
if "Set list attached." not in m6.get_body(("plain",)).get_content():
    fail("6 body lost")

expect("files", sorted(os.listdir(folder)), ["0000001.eml", "0000002.eml", "0000003.eml", "0000006.eml"])
print("ok")
