#!/usr/bin/env bash
# Makes the small MP3 files the tests play: sine tones of known lengths,
# generated as raw PCM by perl and encoded by lame.
#   tone_0_5s.mp3  0.5 s, 440 Hz, stereo 22050 Hz
#   tone_3s.mp3    3 s,   440 Hz, stereo 22050 Hz (same on both channels)
#   tone_10s.mp3   10 s,  440 Hz, mono 8000 Hz
#   tone_40s.mp3   40 s,  440 Hz, mono 8000 Hz
#   tone_70s.mp3   70 s,  440 Hz, mono 8000 Hz (longer than a minute)
#   not_music.mp3  a text file with an .mp3 name
# Files whose length must come out exact, each a loud noise burst followed by
# a quiet tone, so VBR frames differ widely in size and the first frame says
# little about the rest:
#   len_cbr_44k_stereo_3s.mp3    3 s,  CBR 112 kbit/s, stereo 44100 Hz
#   len_cbr_22k_mono_3s.mp3      3 s,  CBR 64 kbit/s, mono 22050 Hz
#   len_vbr_48k_mono_5s.mp3      5 s,  VBR with Xing header, mono 48000 Hz
#   len_vbr_22k_mono_30s.mp3     30 s, VBR with Xing header, mono 22050 Hz
#   len_vbr_nohdr_44k_10s.mp3    10 s, VBR without Xing header, mono 44100 Hz
#   len_id3_big_44k_3s.mp3       3 s,  CBR 64 kbit/s, mono 44100 Hz, behind an
#                                ID3v2 tag of about 100 KB (a cover picture
#                                made here and a Chinese title)
# The CBR bitrates are high enough for lame to keep the sample rate and to
# fit its Info frame, which records the encoder delay: without it a decoder
# adds some 25-70 ms of padding. The file without a header therefore uses
# 44100 Hz, where that padding stays under 50 ms.
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C.UTF-8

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

burst() { # seconds rate channels
  perl -e '
    my ($secs, $rate, $ch) = @ARGV;
    my $n = int($secs * $rate + 0.5);
    srand(7);
    binmode STDOUT;
    for my $i (0 .. $n - 1) {
      my $v = $i < 0.2 * $rate
        ? int(rand(24000) - 12000)
        : int(300 * sin(2 * 3.14159265358979 * 440 * $i / $rate));
      print pack("s<", $v) x $ch;
    }' "$@"
}

# A grey PNG of about 100 KB, its image data stored uncompressed.
cover() { # file
  perl -MCompress::Zlib -e '
    my ($w, $h) = (320, 310);
    my $raw = join "", map { my $y = $_; "\0" . join "", map { chr(($_ + $y) % 256) } 0 .. $w - 1 } 0 .. $h - 1;
    sub chunk { my ($type, $data) = @_; pack("N", length $data) . $type . $data . pack("N", crc32($type . $data)) }
    binmode STDOUT;
    print "\x89PNG\r\n\x1a\n", chunk("IHDR", pack("NNCCCCC", $w, $h, 8, 0, 0, 0, 0)),
      chunk("IDAT", compress($raw, 0)), chunk("IEND", "");' > "$1"
}

lame_raw() { # pcm rate channels output lame-options...
  local pcm=$1 rate=$2 mode=s out=$4
  [ "$3" = 1 ] && mode=m
  shift 4
  lame --quiet -r -s "$(echo "$rate" | sed 's/000$//;s/050$/.05/;s/100$/.1/')" \
    --bitwidth 16 --signed --little-endian -m "$mode" "$@" "$pcm" "$out" 2>/dev/null
}

encode() { # name seconds rate channels bitrate
  local pcm
  pcm=$(mktemp)
  tone "$2" "$3" "$4" > "$pcm"
  lame_raw "$pcm" "$3" "$4" "$1" -b "$5"
  rm -f "$pcm"
}

encode_burst() { # name seconds rate channels lame-options...
  local name=$1 secs=$2 rate=$3 ch=$4 pcm
  shift 4
  pcm=$(mktemp)
  burst "$secs" "$rate" "$ch" > "$pcm"
  lame_raw "$pcm" "$rate" "$ch" "$name" "$@"
  rm -f "$pcm"
}

encode tone_0_5s.mp3 0.5 22050 2 32
encode tone_3s.mp3 3 22050 2 32
encode tone_10s.mp3 10 8000 1 8
encode tone_40s.mp3 40 8000 1 8
encode tone_70s.mp3 70 8000 1 8
printf 'This is not music.\n' > not_music.mp3

encode_burst len_cbr_44k_stereo_3s.mp3 3 44100 2 -b 112
encode_burst len_cbr_22k_mono_3s.mp3 3 22050 1 -b 64
encode_burst len_vbr_48k_mono_5s.mp3 5 48000 1 -V 6
encode_burst len_vbr_22k_mono_30s.mp3 30 22050 1 -V 6
encode_burst len_vbr_nohdr_44k_10s.mp3 10 44100 1 -V 2 -t
picture=$(mktemp --suffix=.png)
cover "$picture"
encode_burst len_id3_big_44k_3s.mp3 3 44100 1 -b 64 --id3v2-only --id3v2-utf16 \
  --tt "上课铃（第一节）" --ti "$picture"
rm -f "$picture"
