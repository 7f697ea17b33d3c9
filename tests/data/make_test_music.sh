#!/usr/bin/env bash
# Makes the small MP3 files the tests play: sine tones of known lengths,
# generated as raw PCM by perl and encoded by lame.
#   tone_0_5s.mp3  0.5 s, 440 Hz, stereo 22050 Hz
#   tone_3s.mp3    3 s,   440 Hz, stereo 22050 Hz (same on both channels)
#   tone_10s.mp3   10 s,  440 Hz, mono 8000 Hz
#   tone_40s.mp3   40 s,  440 Hz, mono 8000 Hz
#   not_music.mp3  a text file with an .mp3 name
set -euo pipefail
cd "$(dirname "$0")"

tone() { # seconds rate channels
  perl -e '
    my ($secs, $rate, $ch) = @ARGV;
    my $n = int($secs * $rate);
    binmode STDOUT;
    for my $i (0 .. $n - 1) {
      my $v = int(12000 * sin(2 * 3.14159265358979 * 440 * $i / $rate));
      print pack("s<", $v) x $ch;
    }' "$@"
}

encode() { # name seconds rate channels bitrate
  local mode=s
  [ "$4" = 1 ] && mode=m
  local pcm
  pcm=$(mktemp)
  tone "$2" "$3" "$4" > "$pcm"
  lame --quiet -r -s "$(echo "$3" | sed 's/000$//;s/050$/.05/')" \
    --bitwidth 16 --signed --little-endian -m "$mode" -b "$5" "$pcm" "$1" 2>/dev/null
  rm -f "$pcm"
}

encode tone_0_5s.mp3 0.5 22050 2 32
encode tone_3s.mp3 3 22050 2 32
encode tone_10s.mp3 10 8000 1 8
encode tone_40s.mp3 40 8000 1 8
printf 'This is not music.\n' > not_music.mp3
