-- The binding layer's prelude: the global table Keel for frame-driven code.
--
--   Keel.start(fn, ...)       runs fn(...) as a routine; its first step runs at
--                             once; returns a handle with :stop()
--   Keel.waitFrames(n)        inside a routine: waits n frames
--   Keel.waitSeconds(s)       waits until s seconds of scaled time have passed
--   Keel.waitRealSeconds(s)   the same in unscaled time
--   Keel.onUpdate(fn)         fn(deltaTime, unscaledDeltaTime) every frame
--   Keel.onLateUpdate(fn)     fn() every frame, after the updates
--   Keel.onFixedUpdate(fn)    fn() every fixed step
--                             (the three return a handle with :remove())
--
-- Every wait lasts at least one update (a wait of 0 or less waits one); a
-- plain coroutine.yield() inside a routine waits one. A wait that is no finite
-- number is an error. In each update the per-frame functions run first, in the
-- order they were added, then the routines that are due, in the order they
-- were started. Functions and routines added during an update take part from
-- the next one. An error in a routine ends that routine, an error in a
-- per-frame function ends that call only; both are logged and the others go on.
--
-- The host runs this chunk with a table of native functions and drives it
-- through the functions this chunk adds to that table.

local native = ...
local logError = native.logError

local cocreate, coresume, costatus = coroutine.create, coroutine.resume, coroutine.status
local corunning, coyield = coroutine.running, coroutine.yield
local traceback = debug.traceback
local error, pcall, setmetatable, tostring, type, xpcall =
  error, pcall, setmetatable, tostring, type, xpcall
local huge = math.huge

local FRAMES, SCALED, REAL = 1, 2, 3

local routines = {}
local routineOf = setmetatable({}, { __mode = "k" })
local updates, lateUpdates, fixedUpdates = {}, {}, {}

-- Drops removed entries, keeping the order of the others.
local function compact(list)
  if not list.dirty then
    return
  end
  list.dirty = false
  local count, kept = #list, 0
  for i = 1, count do
    local entry = list[i]
    if not entry.removed then
      kept = kept + 1
      list[kept] = entry
    end
  end
  for i = kept + 1, count do
    list[i] = nil
  end
end

local function remove(entry)
  if not entry.removed then
    entry.removed = true
    entry.list.dirty = true
  end
end

-- The text of an error value. Any value can be raised, and turning it into
-- text runs its __tostring, which may itself raise or give no text: such a
-- value is named by its type, so that logging an error never fails.
local function errorText(err)
  local kind = type(err)
  if kind == "string" or kind == "number" then
    return tostring(err)
  end
  local ok, text = pcall(tostring, err)
  if ok and type(text) == "string" then
    return text
  end
  return "(error object is a " .. kind .. " value)"
end

local function errorWithTraceback(err)
  return traceback(errorText(err), 2)
end

-- Per-frame functions run through one closure made here, so a frame
-- allocates nothing.
local current, argA, argB
local function invokeCurrent()
  return current(argA, argB)
end

local function callEach(list, what, a, b)
  local count = #list
  argA, argB = a, b
  for i = 1, count do
    local entry = list[i]
    if not entry.removed then
      current = entry.fn
      local ok, err = xpcall(invokeCurrent, errorWithTraceback)
      if not ok then
        logError("error in " .. what .. " function: " .. errorText(err))
      end
    end
  end
  current, argA, argB = nil, nil, nil
  compact(list)
end

local PerFrame = {}
PerFrame.__index = PerFrame
PerFrame.remove = remove

local function addPerFrame(list, fn, what)
  if type(fn) ~= "function" then
    error(what .. " expects a function", 3)
  end
  local entry = setmetatable({ fn = fn, list = list, removed = false }, PerFrame)
  list[#list + 1] = entry
  return entry
end

local Routine = {}
Routine.__index = Routine
Routine.stop = remove

local function step(routine, ...)
  routine.mode, routine.wait, routine.waited = FRAMES, 0, 0
  local ok, err = coresume(routine.co, ...)
  if not ok then
    remove(routine)
    logError("error in routine: " .. traceback(routine.co, errorText(err)))
  elseif costatus(routine.co) == "dead" then
    remove(routine)
  end
end

local function due(routine, dt, udt)
  local mode = routine.mode
  if mode == FRAMES then
    routine.waited = routine.waited + 1
  elseif mode == SCALED then
    routine.waited = routine.waited + dt
  else
    routine.waited = routine.waited + udt
  end
  return routine.waited >= routine.wait
end

local function wait(mode, amount, what)
  local routine = routineOf[corunning()]
  if not routine then
    error(what .. " must be called inside a routine started with Keel.start", 3)
  end
  if type(amount) ~= "number" then
    error(what .. " expects a number, got " .. type(amount), 3)
  end
  if amount ~= amount or amount == huge or amount == -huge then
    local text = amount ~= amount and "nan" or (amount > 0 and "inf" or "-inf")
    error(what .. " expects a finite number, got " .. text, 3)
  end
  routine.mode, routine.wait, routine.waited = mode, amount, 0
  coyield()
end

Keel = {}

function Keel.start(fn, ...)
  if type(fn) ~= "function" then
    error("Keel.start expects a function", 2)
  end
  local routine = setmetatable({ co = cocreate(fn), list = routines, removed = false }, Routine)
  routineOf[routine.co] = routine
  routines[#routines + 1] = routine
  step(routine, ...)
  return routine
end

function Keel.waitFrames(n)
  wait(FRAMES, n, "Keel.waitFrames")
end

function Keel.waitSeconds(s)
  wait(SCALED, s, "Keel.waitSeconds")
end

function Keel.waitRealSeconds(s)
  wait(REAL, s, "Keel.waitRealSeconds")
end

function Keel.onUpdate(fn)
  return addPerFrame(updates, fn, "Keel.onUpdate")
end

function Keel.onLateUpdate(fn)
  return addPerFrame(lateUpdates, fn, "Keel.onLateUpdate")
end

function Keel.onFixedUpdate(fn)
  return addPerFrame(fixedUpdates, fn, "Keel.onFixedUpdate")
end

-- The host's side.

function native.update(_, dt, udt)
  local count = #routines
  callEach(updates, "Keel.onUpdate", dt, udt)
  for i = 1, count do
    local routine = routines[i]
    if not routine.removed and due(routine, dt, udt) then
      step(routine)
    end
  end
  compact(routines)
end

function native.lateUpdate()
  callEach(lateUpdates, "Keel.onLateUpdate")
end

function native.fixedUpdate()
  callEach(fixedUpdates, "Keel.onFixedUpdate")
end

function native.stop()
  for _, list in ipairs({ updates, lateUpdates, fixedUpdates, routines }) do
    for i = #list, 1, -1 do
      list[i].removed = true
      list[i] = nil
    end
    list.dirty = false
  end
end
