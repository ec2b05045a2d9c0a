-- The value types of the Engine module: Engine.Vector2, Engine.Vector3,
-- Engine.Color and Engine.Rect, plain tables that share one metatable per type.
--
--   Engine.Vector3.New(x, y[, z])     a missing number is 0
--   Engine.Vector2.New(x, y)
--   Engine.Color.New(r, g, b[, a])    a missing a is 1, other missing numbers 0
--   Engine.Rect.New(x, y, w, h)       the corner with the smallest coordinates
--                                     and the size; missing numbers are 0
--   v.x, v.y, v.z / c.r, c.g, c.b, c.a / r.x, r.y, r.width, r.height   plain fields
--   a + b, a - b, v * n, n * v        new values of the same type (not rects)
--   a == b                            every field equal
--   tostring(v)                       "(1, 2, 3)"
--   v.magnitude                       the length of a vector
--   r.xMin, r.yMin, r.xMax, r.yMax    a rect's edges; r.center and r.size are
--                                     Vector2 values
--   r:Contains(point)                 whether a vector's x and y lie inside:
--                                     the lower edges are, the upper ones not
--   Engine.Vector3.zero, .one         a new value each time it is read
--
-- The host runs this chunk right after the binding layer's prelude with the
-- same native table; C++ makes its values through the constructors added to
-- that table.

local native = ...

local error, getmetatable, rawget, select, setmetatable = error, getmetatable, rawget, select, setmetatable
local format, sqrt, type = string.format, math.sqrt, type

local Engine = rawget(_G, "Engine")
if type(Engine) ~= "table" then
  Engine = {}
  _G.Engine = Engine
end

local function describe(value)
  local mt = getmetatable(value)
  if type(mt) == "table" and type(rawget(mt, "__name")) == "string" then
    return rawget(mt, "__name")
  end
  return type(value)
end

-- Builds a value type: its metatable (also the type's table), arithmetic on
-- values, and reads of computed properties (on values) and statics (on the
-- type's table). make receives the fields' numbers in order, unchecked.
local function defineValueType(name, fields, make, defaults)
  local T = { __name = name }
  local properties, statics = {}, {}
  local count = #fields

  local function checked(position, value)
    if value == nil then
      return defaults[position]
    end
    if type(value) ~= "number" then
      error(name .. ".New expects numbers (argument " .. position .. " is a " .. type(value) .. ")", 3)
    end
    return value
  end

  function T.New(...)
    if select("#", ...) > count then
      error(name .. ".New takes at most " .. count .. " numbers", 2)
    end
    local a, b, c, d = ...
    return make(checked(1, a), checked(2, b), checked(3, c), checked(4, d))
  end

  local function combine(a, b, op, verb)
    if getmetatable(a) ~= T or getmetatable(b) ~= T then
      error("attempt to " .. verb .. " a " .. describe(a) .. " and a " .. describe(b), 3)
    end
    local out = {}
    for i = 1, count do
      local f = fields[i]
      out[f] = op(a[f], b[f])
    end
    return setmetatable(out, T)
  end

  local function add(x, y)
    return x + y
  end
  local function subtract(x, y)
    return x - y
  end
  -- Not tail calls, so that errors name the line of the arithmetic.
  T.__add = function(a, b)
    local sum = combine(a, b, add, "add")
    return sum
  end
  T.__sub = function(a, b)
    local difference = combine(a, b, subtract, "subtract")
    return difference
  end
  T.__mul = function(a, b)
    if type(a) == "number" then
      a, b = b, a
    end
    if getmetatable(a) ~= T or type(b) ~= "number" then
      error("a " .. name .. " can be multiplied by a number only", 2)
    end
    local out = {}
    for i = 1, count do
      local f = fields[i]
      out[f] = a[f] * b
    end
    return setmetatable(out, T)
  end
  T.__eq = function(a, b)
    for i = 1, count do
      local f = fields[i]
      if a[f] ~= b[f] then
        return false
      end
    end
    return true
  end

  local pattern = "(%g" .. string.rep(", %g", count - 1) .. ")"
  T.__tostring = function(v)
    if count == 2 then
      return format(pattern, v[fields[1]], v[fields[2]])
    elseif count == 3 then
      return format(pattern, v[fields[1]], v[fields[2]], v[fields[3]])
    end
    return format(pattern, v[fields[1]], v[fields[2]], v[fields[3]], v[fields[4]])
  end

  T.__index = function(value, key)
    local property = properties[key]
    if property then
      return property(value)
    end
    return rawget(T, key)
  end
  setmetatable(T, {
    __index = function(_, key)
      local static = statics[key]
      if static then
        return static()
      end
    end,
  })

  Engine[name] = T
  return T, properties, statics
end

local Vector2, Vector3, Color, Rect -- the types' tables, set below

local function newVector2(x, y)
  return setmetatable({ x = x, y = y }, Vector2)
end
local function newVector3(x, y, z)
  return setmetatable({ x = x, y = y, z = z }, Vector3)
end
local function newColor(r, g, b, a)
  return setmetatable({ r = r, g = g, b = b, a = a }, Color)
end
local function newRect(x, y, width, height)
  return setmetatable({ x = x, y = y, width = width, height = height }, Rect)
end

local vector2Properties, vector2Statics, vector3Properties, vector3Statics
Vector2, vector2Properties, vector2Statics = defineValueType("Vector2", { "x", "y" }, newVector2, { 0, 0 })
Vector3, vector3Properties, vector3Statics =
  defineValueType("Vector3", { "x", "y", "z" }, newVector3, { 0, 0, 0 })
Color = defineValueType("Color", { "r", "g", "b", "a" }, newColor, { 0, 0, 0, 1 })
local rectProperties
Rect, rectProperties = defineValueType("Rect", { "x", "y", "width", "height" }, newRect, { 0, 0, 0, 0 })
Rect.__add, Rect.__sub, Rect.__mul = nil, nil, nil

vector2Properties.magnitude = function(v)
  return sqrt(v.x * v.x + v.y * v.y)
end
vector2Statics.zero = function()
  return newVector2(0, 0)
end
vector2Statics.one = function()
  return newVector2(1, 1)
end

vector3Properties.magnitude = function(v)
  return sqrt(v.x * v.x + v.y * v.y + v.z * v.z)
end
vector3Statics.zero = function()
  return newVector3(0, 0, 0)
end
vector3Statics.one = function()
  return newVector3(1, 1, 1)
end

rectProperties.xMin = function(r)
  return r.x
end
rectProperties.yMin = function(r)
  return r.y
end
rectProperties.xMax = function(r)
  return r.x + r.width
end
rectProperties.yMax = function(r)
  return r.y + r.height
end
rectProperties.center = function(r)
  return newVector2(r.x + r.width / 2, r.y + r.height / 2)
end
rectProperties.size = function(r)
  return newVector2(r.width, r.height)
end
function Rect.Contains(r, point)
  if getmetatable(r) ~= Rect then
    error("Rect.Contains expects a Rect (use r:Contains(point))", 2)
  end
  if type(point) ~= "table" or type(point.x) ~= "number" or type(point.y) ~= "number" then
    error("Rect.Contains expects a vector with numbers x and y", 2)
  end
  return point.x >= r.x and point.x < r.x + r.width and point.y >= r.y and point.y < r.y + r.height
end

native.newVector2 = newVector2
native.newVector3 = newVector3
native.newColor = newColor
native.newRect = newRect
