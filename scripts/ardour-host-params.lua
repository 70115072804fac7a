-- Ardour's view of Morv V's parameters, run by scripts/ardour-host-params
-- in ardour7-lua. Arguments: new|load SESSION_FOLDER INSTANCES.
local mode, folder, count = arg[1], arg[2], tonumber(arg[3] or "2")
local name = "params"

-- What a musician automates first.
local checked = { "Master Volume", "Macro 1", "Macro 2", "Macro 3", "Macro 4", "Effects On", "LFO Rate",
                  "Glide", "FX 1 Mix", "Voices", "Unison Voices", "Master Tune" }

local function find_parameter(plug, label)
  for j = 0, plug:parameter_count() - 1 do
    if plug:parameter_is_input(j) and plug:parameter_label(j) == label then return j end
  end
  return nil
end

-- A lane Ardour lets a user switch to Play is one it automates.
local function automatable(pi, j)
  local ac = pi:to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, j), false)
  if ac:isnil() then return false end
  local before = ac:automation_state()
  ac:set_automation_state(ARDOUR.AutoState.Play)
  local ok = ac:automation_state() == ARDOUR.AutoState.Play
  ac:set_automation_state(before)
  return ok
end

-- Values as fractions of the parameter's range, as Ardour's sliders move.
local function set_fraction(proc, j, fraction)
  local _, _, pd = ARDOUR.LuaAPI.plugin_automation(proc, j)
  return ARDOUR.LuaAPI.set_processor_param(proc, j, pd.lower + fraction * (pd.upper - pd.lower))
end

local function fraction(proc, j)
  local _, _, pd = ARDOUR.LuaAPI.plugin_automation(proc, j)
  local ok
  local value = ARDOUR.LuaAPI.get_processor_param(proc, j, ok)
  if pd.upper == pd.lower then return value end
  return (value - pd.lower) / (pd.upper - pd.lower)
end

local function report(proc, k)
  local pi = proc:to_insert()
  local plug = pi:plugin(0)
  local inputs, lanes = 0, 0
  for j = 0, plug:parameter_count() - 1 do
    if plug:parameter_is_input(j) then
      inputs = inputs + 1
      if automatable(pi, j) then lanes = lanes + 1 end
    end
  end
  print(string.format("instance\t%d\tinputs\t%d\tautomatable\t%d", k, inputs, lanes))
  for _, label in ipairs(checked) do
    local j = find_parameter(plug, label)
    print(string.format("parameter\t%d\t%s\t%s\t%s", k, label, j and tostring(j) or "-",
                        j and (automatable(pi, j) and "automatable" or "not-automatable") or "missing"))
  end
  local line = "values\t" .. k
  for _, label in ipairs({ "Effects On", "FX 1 Mix", "FX 2 Mix" }) do
    local j = find_parameter(plug, label)
    line = line .. "\t" .. label .. "\t" .. (j and string.format("%.3f", fraction(proc, j)) or "-")
  end
  print(line)
end

local function plugins()
  local list = {}
  for r in Session:get_routes():iter() do
    local proc = r:nth_plugin(0)
    if not proc:isnil() then list[#list + 1] = proc end
  end
  return list
end

if mode == "new" then
  create_session(folder, name, 48000)
  local tracks = Session:new_audio_track(1, 2, nil, count, "Synth", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true)
  for t in tracks:iter() do
    local proc = ARDOUR.LuaAPI.new_plugin(Session, "Morv V", ARDOUR.PluginType.VST3, "")
    assert(not proc:isnil(), "Ardour does not know Morv V")
    t:add_processor_by_index(proc, 0, nil, true)
  end
  for k, proc in ipairs(plugins()) do
    -- Effects on, then both slots' mixes, as a user moves them in the
    -- generic editor while the engine runs.
    local plug = proc:to_insert():plugin(0)
    set_fraction(proc, find_parameter(plug, "Effects On"), 1.0)
    for _, label in ipairs({ "FX 1 Mix", "FX 2 Mix" }) do
      set_fraction(proc, find_parameter(plug, label), 0.3)
    end
    ARDOUR.LuaAPI.usleep(300000)
    -- Ardour's editor then hands the written values to the plug-in's
    -- controller in its own parameter order, as its idle update does.
    for j = 0, plug:parameter_count() - 1 do
      if plug:parameter_is_input(j) then
        local ok
        ARDOUR.LuaAPI.get_processor_param(proc, j, ok)
      end
    end
    ARDOUR.LuaAPI.usleep(300000)
    report(proc, k)
  end
  Session:save_state("", false, false, false, false, false)
  close_session()
else
  load_session(folder, name)
  ARDOUR.LuaAPI.usleep(500000)
  for k, proc in ipairs(plugins()) do report(proc, k) end
  close_session()
end
