#!/usr/bin/perl
# Prints what an Outlook message file holds as read by Email::Outlook::Message, the
# library behind msgconvert: one "NAME<TAB>base64 of the UTF-8 value" line per
# message property, and one "RECIPIENT<TAB>type<TAB>name<TAB>address" line per
# recipient object (name and address in base64 too).
use strict;
use warnings;
use Email::Outlook::Message;
use Encode qw(encode decode);
use MIME::Base64 qw(encode_base64);

sub encoded { return encode_base64(encode('UTF-8', $_[0] // ''), ''); }

my $message = Email::Outlook::Message->new($ARGV[0]);
for my $name (qw(SUBJECT FROM FROM_ADDR TO CC HEAD DATE1ST BODY_PLAIN)) {
    print "$name\t", encoded($message->property($name)), "\n";
}
# The HTML body is bytes in the message's Internet code page.
print "BODY_HTML\t", encode_base64($message->property('BODY_HTML') // '', ''), "\n";
print "CODEPAGE\t", encoded($message->property('CODEPAGE')), "\n";
my $class = $message->get_mapi_property('001A');
print "MESSAGE_CLASS\t", encoded($class ? decode('UTF-16LE', $class->[1]) : undef), "\n";

# The parsed recipient objects have no accessor of their own.
for my $recipient (@{$message->{ADDRESSES}}) {
    my $type = $recipient->get_mapi_property('0C15');
    print join("\t", 'RECIPIENT', $type ? unpack('V', $type->[1]) : 0,
               encoded($recipient->name), encoded($recipient->smtp_address)), "\n";
}
