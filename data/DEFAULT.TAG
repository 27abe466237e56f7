; Quillon's own tagline file. One tagline a line; lines starting with ";"
; are comments. [COMMENT] lines are listed but never chosen, [ALTLIST]name
; switches the list to another tagline file, [EXTERNAL] asks the tagline
; manager. Add your own lines anywhere.
[COMMENT]--- Quillon's own taglines ---
I read my mail offline. My mail reads me online.
Downloaded at 2400 baud, answered at the speed of thought.
My modem sings. My neighbours complain.
Carrier lost... but never my sense of humour.
Offline reader: because the phone bill is online.
ATDT to adventure.
+++ATH0 - the three sweetest words a sysop knows.
Sorry I'm late. My packet was still unpacking.
I'm not ignoring you, I'm just between packets.
This message was composed while the phone line rested.
Reply packets: love letters to a hard disk far away.
My inbox is a ZIP file and I'm proud of it.
Real users read their mail in 80 columns.
80 columns ought to be enough for anybody.
Lost in the echo? Follow the origin line home.
Tear line ahead. Mind the gap.
The sysop is not in. The sysop is never in. The sysop is a myth.
Please wait while I negotiate with your modem.
CONNECT 14400 - and then the cat sat on the keyboard.
I came, I downloaded, I replied offline.
Quoting is an art. Overquoting is a crime.
> > > > Somebody stop me before I quote again.
Delete the quote, keep the friend.
I put the "mail" in "mailbox full".
Netmail: because shouting across the room doesn't reach zone 2.
FidoNet: where every node is a neighbour.
Echomail travels far. Good manners travel further.
Please excuse my typing, I'm using a keyboard.
A tagline a day keeps the moderator away.
I stole this tagline. You may steal it back.
Steal this tagline! (Alt-S in most readers, no police involved.)
This tagline left intentionally blank.
...and then the BBS hung up on me.
My baud rate is higher than my blood pressure.
Pack your replies, we're going uploading.
I don't have a social life. I have a message base.
Upload, download, repeat.
Ctrl-Z: the end of a file and of a long evening.
Beware of the sysop's dog. It bites unregistered users.
Mail packet opened. Productivity closed.
Yes, I read the whole thread. No, I won't quote it.
Time online is money. Time offline is mine.
The reply was written offline. The regret arrived online.
My modem and I have an understanding: it hisses, I wait.
The world's fastest reader still waits for the archiver.
Words typed in haste, uploaded at leisure.
The answer is 42. The question is in tomorrow's packet.
Every day a new packet, every packet a new flame war.
I'm a user, not a loser. The sysop says so.
Unread messages: 1,024. Patience: 0.
Time flies when you're reading echomail.
Go ahead, reply. I'll read it next week.
If at first you don't connect, redial, redial again.
I'd answer faster, but my modem is on a diet.
Offline is not out of touch, just out of the phone bill.
Home is where the mail packet is.
My computer beat me at reading mail. Then I unplugged it.
Honk if you remember the sound of a handshake.
Beep-beep-krrrsssh-bong-pling: the music of my youth.
Please hold, your call is important to my modem.
I'm on hold with the BBS. It's busy. Again.
Busy signal: the BBS version of "try again later".
Only one line, and my mother is on it.
Who needs social media? I have a message base.
Mail from strangers, read by a friend.
A message without a tagline is like a sandwich without a pickle.
Error 404: tagline not found. Using this one instead.
Is this the right echo? I'll post anyway.
Off topic? Never! This is the off-topic echo.
Moderators never sleep, they just go offline.
A busy signal is just a BBS asking you to wait.
Typing at 60 words a minute, thinking at 30.
My typing is fast; my spelling is fsat.
Life's too short for long quotes.
Remember: the sysop has the final word and the delete key.
An echo a day keeps the boredom away.
A packet a day keeps reality away.
What's a life? Is it in the file area?
Leech? Me? I uploaded a tagline once!
Upload/download ratio: 1 tagline to 1,000 files.
In case of fire, save the message base first.
The modem is dead. Long live the modem.
My hard disk is full of other people's opinions.
This message was brought to you by the letter Z and the number 9600.
Be nice to your sysop. Sysops remember.
Don't shoot the messenger. Shoot the message reader.
Reading mail is easy. Answering it is the hard part.
OK
NO CARRIER, no problem.
RING... RING... CONNECT! Hello, world.
I'd like to reply, but I'm still reading the last packet.
My printer prints, my modem dials, I just watch.
Echo, echo, echo... is there anybody out there?
Mail is the best thing since sliced bread was transmitted at 300 baud.
Born to read, forced to work.
Work is what I do between mail packets.
If you can read this, your reader works.
If you can read this, thank a sysop.
This tagline is under warranty. Offer void where prohibited.
Best viewed in 80 columns and a good mood.
Unpacking... unpacking... unpacking... ah, mail!
Press any key to continue. Press another to regret it.
The bug is not in the reader. The bug is in the reader of the reader.
Escape is not a key, it is a way of life.
F1 for help, F2 for more help, F3 for despair.
Alt-J: the shell is always greener on the other side.
I'm not addicted to echomail. I can stop after this packet.
One more packet and then bed. Promise.
It was a dark and stormy night, and the BBS was down.
If the line is noisy, blame the cat.
Text mode: the colours of a quieter age.
Blue Wave on the screen, coffee in the hand.
May your packets be small and your replies be many.
May your carrier be strong and your line be clean.
Sign here ---------> X. Thank you for your reply.
Smile: it confuses people who read your mail.
The early bird gets the mail packet.
The late bird gets the busy signal.
Think globally, post locally.
Think before you post. Then think again. Then post anyway.
WHY IS EVERYONE SHOUTING? Oh, caps lock.
I'm not arguing, I'm explaining why I'm right. At length.
Flame retardant suit on. Go ahead.
Asbestos underwear recommended for this echo.
Warning: this message may contain traces of opinion.
Opinions expressed are mine. Spelling mistakes are the keyboard's.
Disclaimer: I never said that. My modem did.
Nothing in this message is true, except this tagline.
This is not a tagline. This is a state of mind.
My memory is like my modem: fast, but it drops things.
Quiet please, packet in progress.
A reply in the hand is worth two in the editor.
Writing replies in my editor, dreaming in monospace.
The editor is mightier than the sword.
vi or emacs? I just want to answer my mail.
Save early, save often, upload eventually.
Back up your replies. The hard disk is watching.
Never trust a disk that makes noises.
The disk is full. Of what, nobody knows.
Where do lost messages go? Ask the dupe checker.
Dupe! Dupe! Oh, it's just me saying it twice.
Somebody's replying to a message from 1993. Again.
I read old messages. Very old. Some are older than my modem.
Nostalgia is a 16-colour palette.
Green letters on a black screen: the good old days.
Amber monitors have feelings too.
My screen saver is more active than I am.
Why call the BBS when the BBS can call... oh wait, it can't.
I'm a node of few words.
A node in the net is worth two in the nodelist.
Nodelist: the phone book of people who hate phones.
Zone, net, node, point: my address is longer than my reply.
Point system: I'm a point, but I have a point.
I'm not anti-social, I'm asynchronous.
Asynchronous communication: I'll get back to you. Eventually.
Answering your message at the speed of my next call.
Tomorrow's reply, today's tagline.
ZIP it. Upload it. Done.
ARJ, LHA, ZIP: the alphabet soup of my childhood.
Archivers: squeezing words since the disk was floppy.
A floppy in the drive is worth two in the box.
Insert disk 2 of 1.
Abort, Retry, Ignore, Reply?
Sysop: the person who knows why the BBS is down.
Logging off now. Please leave your mail at the tone.
Hi Mom! Look, I'm in the echo!
It's not a bug, it's an undocumented echo.
The more I read, the less I know. More packets, please.
My other tagline is funnier.
This tagline is shorter than my patience.
Short tagline.
Even shorter.
The end.
Please do not feed the trolls. They are on a diet.
Troll spotted near the origin line. Handle with care.
Let's keep this thread alive for another decade.
Reading between the lines? There's only a CR in there.
CR LF: the two-step dance at the end of every line.
Carriage return: my typewriter sends its regards.
A tagline is a small door at the end of a message.
Taglines: the fortune cookies of the mail world.
I collect taglines. This is number 8,193. Oops, no room.
I have more taglines than messages.
A random tagline, chosen with care.
Chosen by the random generator. Blame it, not me.
If this tagline offends you, choose another one next time.
My taglines are hand-written. In text mode.
This tagline was tested on animals. The cat liked it.
No modems were harmed in the writing of this message.
Keep your hands inside the message at all times.
Please do not tap on the screen. It scares the pixels.
Mind your manners, this echo has a moderator.
Echo rules: be nice, stay on topic, and quote sparingly.
Remember the human on the other side of the modem.
Behind every node there is a person. Usually in pyjamas.
Written in pyjamas, read in a suit.
Coffee: the fuel of offline readers everywhere.
Coffee in, mail out.
Never put coffee near the keyboard. Or do, and buy a new one.
The keyboard is sticky. Don't ask.
My space bar is shiny. I pause a lot.
Backspace: my most used key.
The Enter key has seen things.
Home, End, PgUp, PgDn: a world of its own.
Scroll lock: nobody knows what it does, and that's fine.
Num lock is on. My numbers are locked.
Insert mode or overtype? Life is full of choices.
Tab: the key that jumps to conclusions.
My keyboard has a key labelled "Sys Req". I'm afraid to press it.
Pause/Break: when the keyboard needs a holiday.
A clean desk is a sign of an empty mail packet.
My desk is buried under printouts of echomail.
The printer is out of paper. The reply goes on anyway.
Hard copy, soft heart.
Print preview: my view of the future.
Tagline manager not found. Using the old-fashioned random kind.
I'd tell you a modem joke, but the line is busy.
What do you call a modem with no line? A paperweight.
Why did the modem cross the road? To get a better connection.
Knock knock. Who's there? NO CARRIER.
Knock knock. Who's there? Busy signal. Busy signal who? Try again later.
How many sysops to change a bulb? None: it's a hardware problem.
Bits are just bytes that haven't grown up.
A kilobyte here, a kilobyte there, soon you're talking real packets.
640 kilobytes of pure nostalgia.
My hard disk holds 20 megabytes and every one of them is mail.
Compressed for your convenience.
Unpacked with love.
Handled with care by an offline reader.
Sent from my text-mode terminal. Very slowly.
Typed with two fingers and a lot of hope.
The message is the medium, the modem is the message.
I'll reply when the packet arrives. Or when it rains.
The mail must go through. Even at 1200 baud.
Snail mail is faster than my modem. The snail said so.
My modem is so slow, it sends apologies ahead of the data.
At 300 baud you can read along as the mail arrives.
Downloading... please wait... please wait... please...
Reading echomail is my cardio.
Insomnia: the best time to read mail.
It's three in the morning and I'm answering the sysop.
Goodnight, sysop. Goodnight, modem. Goodnight, mail.
My reply packet weighs less than my opinions.
The status file knows what I've read. I'm not so sure.
Marked as read. Understood? That's another flag.
Personal mail: the three most exciting words on a slow night.
Zero personal messages. The echo still loves me.
I skim the subjects like a sysop skims the logs.
Title scan: speed reading for the busy node.
Threads are like spaghetti: long, tangled and best shared.
Next message, please. This one is arguing with me.
I'd change areas, but they all say the same.
One area for work, forty for procrastination.
The area list scrolls on. So does my evening.
I subscribe to fifty echoes and read three.
Offline config: telling the BBS what I won't read anyway.
Bulletins: the notice board nobody reads but everybody quotes.
The new-files list is longer than my free disk.
File request sent. Hope sent with it.
My hard disk and my patience have the same free space.
Crossposted to three areas, read in none.
Carbon copies: for when one reader isn't enough.
Forwarded with a smile and no comment.
Private message. Please read it quietly.
Re: Re: Re: Re: the subject has left the building.
The subject line said it all. The message said it again.
I'll keep it short. (Narrator: he did not keep it short.)
Written in one sitting, read in three.
This message contains no ANSI art. You may relax.
ANSI art: when one colour simply isn't enough.
Sixteen colours, no waiting.
Box-drawing characters: the duct tape of text mode.
A line of dashes is the most honest kind of art.
The cursor blinks. I think. It blinks again.
A blinking cursor is a promise of words to come.
Monospace: where every letter gets the same chair.
Code page 437: it has a smiley and I'm not afraid to use it.
My editor opened, my thoughts closed.
The editor exited with status 0. So did I.
ROT13 cuts both ways. Gjvpr vf fnsr.
Vs lbh pna ernq guvf, lbh hfr EBG13.
