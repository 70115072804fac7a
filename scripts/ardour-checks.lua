-- Morv V in Ardour 7's headless session host, run by scripts/ardour-checks
-- in ardour7-lua. Arguments: MODE SESSION_FOLDER [INSTANCES] [INSTRUMENT]
-- ("reasonable": Ardour's own synth instead of Morv V, to compare with;
-- "testsynth": the project's minimal VST 3 instrument; "mix": Morv V and
-- Ardour's synth by turns).
--   preset: saves an Ardour-side preset of the plug-in (as Ardour's "+"
--     does), changes the sound and loads the preset again, timed.
--   new: a session of INSTANCES MIDI tracks, each playing one note of its
--     own from a MIDI region through Morv V (the notes of
--     scripts/ardour-notes.lua bounced), saved for ardour7-export; it prints
--     where the session's range ends and how many input parameters Ardour
--     lists for the first track's instrument, and their names.
--   export: the session "new" (or "ramp") saved, exported by Ardour once
--     it has opened.
--   reopen: the session opened and saved again, as a musician reopens a
--     project and saves it.
--   ramp: a session of one track whose region holds A3 from 0.5 s to 4.5 s
--     while controller 74 falls in a line from 127 at 1 s to 0 at 4 s.
--   learn-new: a session of Morv V on "Synth" played live from "Keys", a
--     MIDI track whose notes processor plays, every 4 s whether or not the
--     transport rolls, A3 while controller 74 falls from 100 to 20.
--   load: the transport stands for 12 s, then Ardour's DSP load is read
--     for 6 s at rest; then the tracks play their notes over and over and
--     the load is read for 6 s while they sound.
--   automation: Filter Cutoff's lane in Write, then in Latch, 3 passes
--     each, the control moved during each pass as Ardour's own controls
--     move it (a touch, values, the touch let go); then the transport
--     played again from the start in Play. After each pass and after each
--     playback the session is saved and a line printed (the value moved
--     to, the control's value after the pass and, after playback, the lane
--     at the playhead, in Ardour's plain units), and the script waits for the caller to read what the plug-in
--     holds in the saved state (until FOLDER/answer-N appears).
local mode, folder, count = arg[1], arg[2], tonumber(arg[3] or "1")
local name = "checks"

-- The note of track k and its time on the timeline: one after the other,
-- 0.6 s apart, each held 0.5 s, semitones apart from C4.
local function note_of(k) return 59 + k end
local function start_of(k) return 0.5 + 0.6 * (k - 1) end
local kHeld = 0.5

local function find_parameter(plug, label)
  for j = 0, plug:parameter_count() - 1 do
    if plug:parameter_is_input(j) and plug:parameter_label(j) == label then return j end
  end
  return nil
end

local function fraction(proc, j)
  local _, _, pd = ARDOUR.LuaAPI.plugin_automation(proc, j)
  local ok
  local value = ARDOUR.LuaAPI.get_processor_param(proc, j, ok)
  if pd.upper == pd.lower then return value end
  return (value - pd.lower) / (pd.upper - pd.lower)
end

local function set_fraction(proc, j, f)
  local _, _, pd = ARDOUR.LuaAPI.plugin_automation(proc, j)
  return ARDOUR.LuaAPI.set_processor_param(proc, j, pd.lower + f * (pd.upper - pd.lower))
end

local function instrument_info(which)
  local info = ARDOUR.LuaAPI.new_plugin_info("Morv V", ARDOUR.PluginType.VST3)
  if which == "testsynth" then
    info = ARDOUR.LuaAPI.new_plugin_info("TestSynth", ARDOUR.PluginType.VST3)
  elseif which == "reasonable" then
    -- Ardour's own synth, to compare with.
    info = ARDOUR.LuaAPI.new_plugin_info("https://community.ardour.org/node/7596", ARDOUR.PluginType.LV2)
  end
  assert(not info:isnil(), "Ardour does not know the instrument")
  return info
end

local function add_tracks(list, n, which)
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                        ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false,
                                        instrument_info(which), nil, nil, n, "Synth",
                                        ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  for t in tracks:iter() do list[#list + 1] = t end
end

-- "mix": Morv V on the odd tracks, Ardour's own synth on the even ones.
local function new_tracks(n)
  local list = {}
  if arg[4] ~= "mix" then
    add_tracks(list, n, arg[4])
    return list
  end
  for k = 1, n do add_tracks(list, 1, k % 2 == 1 and "morv" or "reasonable") end
  return list
end

-- The notes processor in front of the track's plug-in, set to values (its
-- parameters in order, those left out at their defaults).
local function add_notes_processor(track, values)
  local notes = ARDOUR.LuaAPI.new_luaproc(Session, "Morv Check Notes")
  assert(not notes:isnil(), "the notes script is not in Ardour's script folder")
  track:add_processor_by_index(notes, 0, nil, true)
  for j, v in ipairs(values) do
    ARDOUR.LuaAPI.set_processor_param(notes, j - 1, v)
  end
  return notes
end

-- Track k's own note, set on the notes processor in front of the plug-in.
local function add_notes(track, k, period, unrolled)
  return add_notes_processor(track, { note_of(k), 100, start_of(k), start_of(k) + kHeld, period,
                                      unrolled and 1 or 0 })
end

-- What the notes processor plays from the session's start to last seconds
-- as a MIDI region, as a musician's recorded or drawn one: the processor
-- bounced into the track's playlist, then taken out.
local function bounce_notes(track, notes, last, label)
  local itt = ARDOUR.InterThreadInfo()
  local region = track:bounce_range(0, math.floor(last * 48000), itt, notes, true, label)
  assert(not region:isnil(), "no region bounced: " .. label)
  track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
  track:remove_processor(notes, nil, true)
end

-- Track k's note as a MIDI region.
local function add_region(track, k, last)
  bounce_notes(track, add_notes(track, k, 0, true), last, "Notes " .. k)
end

-- The track's instrument: the plug-in after the notes processor, if any.
local function instrument(track)
  for i = 0, 8 do
    local proc = track:nth_plugin(i)
    if proc:isnil() then break end
    if proc:display_name() ~= "Morv Check Notes" then return proc end
  end
  return nil
end

-- Ardour's DSP meter, sampled every 100 ms for seconds: the median in %;
-- and what the instruments cost it meanwhile, by Ardour's own timing of
-- each plug-in's run: the sum of their mean microseconds per cycle.
local function dsp_load(seconds, inserts)
  for _, pi in ipairs(inserts) do pi:clear_stats() end
  local values = {}
  for _ = 1, seconds * 10 do
    ARDOUR.LuaAPI.usleep(100000)
    values[#values + 1] = Session:engine():get_dsp_load()
  end
  table.sort(values)
  local cost = 0
  for _, pi in ipairs(inserts) do
    local ok, stats = pi:get_stats(0, 0, 0, 0)
    if ok then cost = cost + stats[3] end
  end
  return values[math.floor(#values / 2) + 1], cost
end

-- The session saved with what the plug-in holds, a line for the caller,
-- and a wait until it has read the state (until FOLDER/answer-N appears).
local asked = 0
local function tell(line)
  Session:save_state("", false, false, false, false, false)
  asked = asked + 1
  print(line)
  local answer = folder .. "/answer-" .. asked
  for _ = 1, 600 do
    local f = io.open(answer, "r")
    if f then
      f:close()
      break
    end
    ARDOUR.LuaAPI.usleep(100000)
  end
end

-- "Keys": a MIDI track without an instrument whose output is Synth's only
-- input, which Ardour hands Synth's plug-in as live input, as a keyboard's;
-- its notes processor set to values.
local function add_keys(synth, values)
  local keys = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                      ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), false, ARDOUR.PluginInfo(),
                                      nil, nil, 1, "Keys", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, false):front()
  local notes = add_notes_processor(keys, values)
  synth:input():disconnect_all(nil)
  keys:output():disconnect_all(nil)
  assert(synth:input():nth(0):connect(keys:output():nth(0):name()) == 0, "Keys not connected to Synth")
  return notes
end

-- The first track named label.
local function track_named(label)
  for r in Session:get_routes():iter() do
    if r:name() == label then return r:to_track() end
  end
  return nil
end

if mode == "preset" then
  create_session(folder, name, 48000)
  local track = new_tracks(1)[1]
  local proc = instrument(track)
  local plug = proc:to_insert():plugin(0)
  local j = find_parameter(plug, "Filter Cutoff")
  set_fraction(proc, j, 0.25)
  ARDOUR.LuaAPI.usleep(300000)
  local record = plug:save_preset("Check Preset")
  print(string.format("preset-saved\t%s\tcutoff\t%.3f", record and record.uri or "-", fraction(proc, j)))
  set_fraction(proc, j, 0.75)
  ARDOUR.LuaAPI.usleep(300000)
  print(string.format("preset-changed\tcutoff\t%.3f", fraction(proc, j)))
  local before = ARDOUR.LuaAPI.monotonic_time()
  local ok = plug:load_preset(plug:preset_by_label("Check Preset"))
  local took = (ARDOUR.LuaAPI.monotonic_time() - before) / 1e6
  ARDOUR.LuaAPI.usleep(300000)
  print(string.format("preset-load\t%.3f\t%s\tcutoff\t%.3f", took, ok and "loaded" or "refused",
                      fraction(proc, j)))
  close_session()
elseif mode == "new" then
  create_session(folder, name, 48000)
  local last = start_of(count) + kHeld + 1.0
  local tracks = new_tracks(count)
  for k, track in ipairs(tracks) do add_region(track, k, last) end
  local plug = instrument(tracks[1]):to_insert():plugin(0)
  local inputs = 0
  for j = 0, plug:parameter_count() - 1 do
    if plug:parameter_is_input(j) then
      inputs = inputs + 1
      print(string.format("input-name\t%s", plug:parameter_label(j)))
    end
  end
  -- The range ardour7-export renders, marked as a range: the caller makes
  -- it the session's range in the saved file.
  Session:locations():add_range(Temporal.timepos_t(0), Temporal.timepos_t(math.floor(last * 48000)))
  Session:save_state("", false, false, false, false, false)
  print(string.format("session\t%d\t%.3f", count, last))
  print(string.format("inputs\t%d", inputs))
  close_session()
elseif mode == "reopen" then
  load_session(folder, name)
  Session:save_state("", false, false, false, false, false)
  print("session\treopened")
  close_session()
elseif mode == "ramp" then
  -- One track whose region holds A3 from 0.5 s to 4.5 s while controller
  -- 74 falls in a line from 127 at 1 s to 0 at 4 s; the session's range
  -- marked as "new" marks it.
  create_session(folder, name, 48000)
  local track = new_tracks(1)[1]
  local notes = add_notes_processor(track, { 57, 100, 0.5, 4.5, 0, 1, 74, 1.0, 4.0, 127, 0 })
  bounce_notes(track, notes, 5.0, "Ramp")
  Session:locations():add_range(Temporal.timepos_t(0), Temporal.timepos_t(5 * 48000))
  Session:save_state("", false, false, false, false, false)
  print("session\tramp")
  close_session()
elseif mode == "learn-new" then
  -- "Synth" (Morv V) played live from "Keys", whose notes processor plays
  -- on its own clock, whether or not the transport rolls, A3 while
  -- controller 74 falls from 100 to 20, every 4 s; with "once", the
  -- controller alone, while the transport rolls: from 100 at 1 s of the
  -- timeline to 20 at 5 s, then still.
  create_session(folder, name, 48000)
  local synth = new_tracks(1)[1]
  if arg[3] == "once" then
    add_keys(synth, { 57, 100, 0.5, 3600, 0, 0, 74, 1.0, 5.0, 100, 20 })
    -- "Rec", armed to record what Synth plays when the session records.
    local rec = Session:new_audio_track(2, 2, nil, 1, "Rec", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true):front()
    rec:input():disconnect_all(nil)
    for c = 0, 1 do
      assert(rec:input():nth(c):connect(synth:output():nth(c):name()) == 0, "Rec not connected to Synth")
    end
    rec:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  else
    add_keys(synth, { 57, 100, 0.2, 3.8, 4.0, 1, 74, 1.0, 3.0, 100, 20 })
  end
  Session:save_state("", false, false, false, false, false)
  print("session\tlearn")
  close_session()
elseif mode == "pickup" then
  -- Synth played live from Keys with the transport standing, Keys'
  -- controller 74 set to each value of the arguments after the folder in
  -- turn (none before the first). Before the first and after each, a line
  -- (the value, Filter Cutoff as Ardour's own control holds it, 0 to 1) and
  -- the state saved for the caller to read.
  create_session(folder, name, 48000)
  local synth = new_tracks(1)[1]
  local notes = add_keys(synth, { 57, 100, 3600, 3600, 0, 1, -1, 0, 0, 0, 0 })
  local proc = instrument(synth)
  local j = find_parameter(proc:to_insert():plugin(0), "Filter Cutoff")
  ARDOUR.LuaAPI.usleep(1000000)
  tell(string.format("pickup\t-\t%.6g", fraction(proc, j)))
  for k = 3, #arg do
    ARDOUR.LuaAPI.set_processor_param(notes, 10, tonumber(arg[k]))
    ARDOUR.LuaAPI.set_processor_param(notes, 6, 74)
    ARDOUR.LuaAPI.usleep(500000)
    tell(string.format("pickup\t%s\t%.6g", arg[k], fraction(proc, j)))
  end
  close_session()
elseif mode == "ramp-play" then
  -- The session "ramp" played from its start, the transport rolling (no
  -- export): at about 0.8, 2.5 and 4.6 s a line (the playhead in seconds,
  -- Filter Cutoff as Ardour's own control holds it) and the state saved
  -- for the caller to read.
  load_session(folder, name)
  local proc = instrument(track_named("Synth"))
  local j = find_parameter(proc:to_insert():plugin(0), "Filter Cutoff")
  Session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(1000000)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  local started = ARDOUR.LuaAPI.monotonic_time()
  for _, at in ipairs({ 0.8, 2.5, 4.6 }) do
    while (ARDOUR.LuaAPI.monotonic_time() - started) / 1e6 < at do ARDOUR.LuaAPI.usleep(10000) end
    tell(string.format("ramp-play\t%.3f\t%.6g", Session:transport_sample() / 48000, fraction(proc, j)))
  end
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(500000)
  close_session()
elseif mode == "export" then
  -- The session "new" saved, rendered by Ardour's export (freewheeling,
  -- the plug-ins in offline mode) as a musician exports a session they
  -- have open: the file lands in FOLDER/export as "lua-export" with the WAV
  -- preset at the session's rate. The session host's load_session returns
  -- a second after the session loaded, time enough for Ardour to read
  -- every track's MIDI.
  load_session(folder, name)
  local export = Session:simple_export()
  export:set_folder(folder .. "/export")
  export:set_name("lua-export")
  assert(export:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
  print(string.format("exported\t%s", export:run_export() and "done" or "failed"))
  close_session()
elseif mode == "automation" then
  create_session(folder, name, 48000)
  local proc = instrument(new_tracks(1)[1])
  local j = find_parameter(proc:to_insert():plugin(0), "Filter Cutoff")
  local ac = proc:to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, j), false)
  local al, _, pd = ARDOUR.LuaAPI.plugin_automation(proc, j)
  local function plain(f) return pd.lower + f * (pd.upper - pd.lower) end
  local function now() return Temporal.timepos_t(Session:transport_sample()) end
  local function locate(seconds)
    Session:request_locate(math.floor(seconds * 48000), false, ARDOUR.LocateTransportDisposition.MustStop,
                           ARDOUR.TransportRequestSource.TRS_UI)
    ARDOUR.LuaAPI.usleep(1000000)
  end
  local function roll(seconds)
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    ARDOUR.LuaAPI.usleep(math.floor(seconds * 1e6))
  end
  local function stop()
    Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    -- Ardour ends a write pass after the transport has stopped.
    ARDOUR.LuaAPI.usleep(1000000)
  end
  for _, pass in ipairs({ { "Write", ARDOUR.AutoState.Write }, { "Latch", ARDOUR.AutoState.Latch } }) do
    for k = 1, 3 do
      -- Each pass ends on a value of its own, away from the last one.
      local target = plain(({ 0.25, 0.7, 0.4 })[k])
      -- A latched touch outlives its pass: let it go first.
      ac:stop_touch(now())
      ac:set_automation_state(pass[2])
      locate(0)
      roll(0.5)
      ac:start_touch(now())
      for step = 1, 10 do
        ac:set_value(plain(0.9) + (target - plain(0.9)) * step / 10, PBD.GroupControlDisposition.NoGroup)
        ARDOUR.LuaAPI.usleep(50000)
      end
      ac:stop_touch(now())
      ARDOUR.LuaAPI.usleep(1000000)
      stop()
      tell(string.format("automation-written\t%s\t%d\t%.6g\t%.6g", pass[1], k, target, ac:get_value()))
      ac:set_automation_state(ARDOUR.AutoState.Play)
      locate(0)
      roll(2.0)
      stop()
      local playhead = Session:transport_sample()
      tell(string.format("automation\t%s\t%d\t%.6g\t%.6g\t%.3f", pass[1], k, target,
                         al:eval(Temporal.timepos_t(playhead)), playhead / 48000))
    end
  end
  close_session()
elseif mode == "load" then
  create_session(folder, name, 48000)
  -- Each track's note again every second, held half of it: the voices
  -- sound all the time the transport rolls.
  local inserts = {}
  for k, track in ipairs(new_tracks(count)) do
    add_notes(track, 1, 1.0)
    inserts[#inserts + 1] = instrument(track):to_insert()
  end
  ARDOUR.LuaAPI.usleep(12000000)
  local idle, idle_cost = dsp_load(6, inserts)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(2000000)
  local playing, playing_cost = dsp_load(6, inserts)
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  print(string.format("dsp-load\t%d\tidle\t%.1f\tplaying\t%.1f\tbuffer\t%d\tidle-us\t%.1f\tplaying-us\t%.1f",
                      count, idle, playing, Session:get_block_size(), idle_cost, playing_cost))
  close_session()
end
