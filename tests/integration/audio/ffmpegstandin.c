/* A library with the soname of one of FFmpeg's and none of its
   functions. */
int varelune_ffmpeg_stand_in(void);
int varelune_ffmpeg_stand_in(void) {
  return 0;
}
