ardour {
  ["type"]    = "dsp",
  name        = "Morv Check Notes",
  category    = "Utility",
  license     = "GPL-3.0",
  author      = "Morv V",
  description = [[Plays one note on the transport's timeline for the project's Ardour checks, as a MIDI region would: on at Start, off at End (seconds), again every Period seconds when Period is set; nothing while the transport stands unless Unrolled is set (a bounce into a region: then the time is its own since it was made). With Controller set (0 to 127), that controller moves in a line from From to To between Ramp Start and Ramp End (seconds, again every Period seconds when Period is set), a message each time its value changes. What the track sends passes through.]]
}

function dsp_ioconfig ()
  return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 }, }
end

function dsp_params ()
  return {
    { ["type"] = "input", name = "Note", min = 0, max = 127, default = 69, integer = true },
    { ["type"] = "input", name = "Velocity", min = 1, max = 127, default = 100, integer = true },
    { ["type"] = "input", name = "Start", min = 0, max = 3600, default = 0.5 },
    { ["type"] = "input", name = "End", min = 0, max = 3600, default = 3.5 },
    { ["type"] = "input", name = "Period", min = 0, max = 3600, default = 0 },
    { ["type"] = "input", name = "Unrolled", min = 0, max = 1, default = 0, toggled = true },
    { ["type"] = "input", name = "Controller", min = -1, max = 127, default = -1, integer = true },
    { ["type"] = "input", name = "Ramp Start", min = 0, max = 3600, default = 1 },
    { ["type"] = "input", name = "Ramp End", min = 0, max = 3600, default = 3 },
    { ["type"] = "input", name = "From", min = 0, max = 127, default = 127, integer = true },
    { ["type"] = "input", name = "To", min = 0, max = 127, default = 0, integer = true },
  }
end

local rate = 48000
local counted = 0
local sent = -1

function dsp_init (sample_rate)
  rate = sample_rate
end

function dsp_run (_, _, n_samples)
  local ctrl = CtrlPorts:array ()
  -- What the track sends (Ardour's note and controller resets at a locate)
  -- passes on, in time order with the note.
  local events = {}
  for _, b in pairs (midiin) do
    events[#events + 1] = { b["time"], b["data"] }
  end
  -- The transport's position while it rolls; else (a bounce into a region)
  -- the samples this processor has run since it was made.
  local first = counted
  counted = counted + n_samples
  if Session:transport_rolling () then
    first = Session:transport_sample ()
  elseif ctrl[6] < 0.5 then
    for k, e in ipairs (events) do midiout[k] = { ["time"] = e[1], ["data"] = e[2] } end
    return
  end
  -- The note's edges that fall in this block, as samples of the timeline.
  local function edge (seconds, on)
    local at = math.floor (seconds * rate + 0.5)
    if at >= first and at < first + n_samples then
      local data = { on and 0x90 or 0x80, ctrl[1], on and ctrl[2] or 0 }
      events[#events + 1] = { at - first + 1, data }
    end
  end
  local period = ctrl[5]
  if period > 0 then
    local base = math.floor (first / rate / period)
    for m = base - 1, base + 1 do
      edge (ctrl[3] + m * period, true)
      edge (ctrl[4] + m * period, false)
    end
  else
    edge (ctrl[3], true)
    edge (ctrl[4], false)
  end
  -- The controller's value every 256 samples, sent when it changed (the
  -- line again every Period seconds when Period is set).
  local controller = math.floor (ctrl[7] + 0.5)
  for offset = 0, controller >= 0 and n_samples - 1 or -1, 256 do
    local t = (first + offset) / rate
    if period > 0 then t = t % period end
    local from, to = ctrl[10], ctrl[11]
    local value = from
    if t >= ctrl[9] then
      value = to
    elseif t > ctrl[8] and ctrl[9] > ctrl[8] then
      value = from + (to - from) * (t - ctrl[8]) / (ctrl[9] - ctrl[8])
    end
    value = math.floor (value + 0.5)
    if value ~= sent and t >= ctrl[8] then
      sent = value
      events[#events + 1] = { offset + 1, { 0xB0, controller, value } }
    end
  end
  table.sort (events, function (a, b) return a[1] < b[1] end)
  for k, e in ipairs (events) do
    midiout[k] = { ["time"] = e[1], ["data"] = e[2] }
  end
end
