// Writes reference vectors for the MS-NRBF codec with a real BinaryFormatter (Mono's mscorlib).
// Each vector is the Base64 of the whole MemoryStream buffer after BinaryFormatter.Serialize, exactly what a
// .NET program storing the collection as text would produce, plus the JSON form of the value.
//
//   mcs -out:/tmp/NrbfVectors.exe tools/nrbf-vectors/NrbfVectors.cs && mono /tmp/NrbfVectors.exe > tests/fixtures/nrbf/vectors.json
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class NrbfVectors {
  static readonly List<string> entries = new List<string>();

  static string Base64Of(object graph) {
    var stream = new MemoryStream();
    new BinaryFormatter().Serialize(stream, graph);
    return Convert.ToBase64String(stream.GetBuffer());
  }

  static string Quote(string s) {
    if (s == null) return "null";
    var b = new StringBuilder("\"");
    foreach (char c in s) {
      if (c == '"') b.Append("\\\"");
      else if (c == '\\') b.Append("\\\\");
      else if (c < 0x20 || c > 0x7e) b.AppendFormat("\\u{0:x4}", (int)c);
      else b.Append(c);
    }
    return b.Append('"').ToString();
  }

  static string Json(object v) {
    if (v == null) return "null";
    if (v is string) return Quote((string)v);
    if (v is bool) return ((bool)v) ? "true" : "false";
    if (v is float) return JsonDouble((double)(float)v);
    if (v is double) return JsonDouble((double)v);
    return Convert.ToString(v, CultureInfo.InvariantCulture);
  }

  // "R" prints negative zero as "0"; JSON keeps the sign as "-0.0".
  static string JsonDouble(double d) {
    if (d == 0 && double.IsNegative(d)) return "-0.0";
    return d.ToString("R", CultureInfo.InvariantCulture);
  }

  static string JsonList<T>(IEnumerable<T> items) {
    var parts = new List<string>();
    foreach (T item in items) parts.Add(Json(item));
    return "[" + string.Join(",", parts) + "]";
  }

  static string JsonPairs<K, V>(IEnumerable<KeyValuePair<K, V>> pairs) {
    var parts = new List<string>();
    foreach (var p in pairs) parts.Add("[" + Json(p.Key) + "," + Json(p.Value) + "]");
    return "[" + string.Join(",", parts) + "]";
  }

  // exact: our writer must produce these bytes for the value. Otherwise the vector is read-only: a form
  // .NET writes that our writer never produces (capacity given up front, stale slots, distinct string objects).
  static void Add(string name, string type, bool exact, string valueJson, object graph, string note) {
    entries.Add("    {\"name\": " + Quote(name) + ", \"type\": " + Quote(type) + ", \"exact\": " + (exact ? "true" : "false") +
                ",\n     \"note\": " + Quote(note) + ",\n     \"value\": " + valueJson + ",\n     \"base64\": " + Quote(Base64Of(graph)) + "}");
  }

  static void AddList<T>(string name, string type, IEnumerable<T> items, string note) {
    var list = new List<T>();
    foreach (T item in items) list.Add(item);
    Add(name, type, true, JsonList(list), list, note);
  }

  static void AddDict<K, V>(string name, string type, IEnumerable<KeyValuePair<K, V>> pairs, string note) {
    var dict = new Dictionary<K, V>();
    foreach (var p in pairs) dict.Add(p.Key, p.Value);
    Add(name, type, true, JsonPairs(dict), dict, note);
  }

  static KeyValuePair<K, V> P<K, V>(K k, V v) { return new KeyValuePair<K, V>(k, v); }

  static IEnumerable<T> Range<T>(int n, Func<int, T> f) { for (int i = 0; i < n; i++) yield return f(i); }

  static int Buckets(object dict) {
    var f = dict.GetType().GetField("buckets", BindingFlags.NonPublic | BindingFlags.Instance) ??
            dict.GetType().GetField("_buckets", BindingFlags.NonPublic | BindingFlags.Instance);
    var a = (Array)f.GetValue(dict);
    return a == null ? 0 : a.Length;
  }

  static int Main() {
    AddList("list_int_empty", "List<int>", new int[0], "nothing added: zero-length backing array");
    AddList("list_int_small", "List<int>", new[] {1, -2, 3, int.MaxValue, int.MinValue}, "capacity 8, three unused slots");
    AddList("list_int_1100", "List<int>", Range(1100, i => i * 7919 - 3000000), "capacity 2048: payload in two 4096-byte writes");
    AddList("list_long", "List<long>", new[] {0L, -1L, 9007199254740993L, long.MinValue, long.MaxValue}, "");
    AddList("list_float", "List<float>", new[] {0f, -0f, 1.5f, 0.1f, float.MaxValue, float.Epsilon, -3.25e-20f}, "-0 and a denormal");
    AddList("list_double", "List<double>", new[] {0.1, -2.5, 1e308, double.Epsilon, -0.0}, "");
    AddList("list_double_600", "List<double>", Range(600, i => i / 7.0), "capacity 1024: 8192 payload bytes");
    AddList("list_bool", "List<bool>", new[] {true, false, true}, "");
    AddList("list_bool_4100", "List<bool>", Range(4100, i => i % 3 == 0), "capacity 8192: two chunks");
    AddList("list_string_empty", "List<string>", new string[0], "");
    AddList("list_string", "List<string>", new[] {"a", "a", null, "b", "a", "", "h\u00e9llo \u2713 \ud83d\udc1f", "c"},
         "equal texts are one interned string: references, skipped ids, a null");
    var nulls = new List<string> {"x"};
    for (int i = 0; i < 300; i++) nulls.Add(null);
    nulls.Add("y");
    AddList("list_string_nulls", "List<string>", nulls, "ObjectNullMultiple for the run of 300, ObjectNullMultiple256 for the unused slots");
    AddList("list_string_long", "List<string>", new[] {new string('\u00e9', 700) + "\ud83d\udc1f" + new string('z', 300)},
         "a text longer than the writer's 256-byte chunk");
    AddDict("dict_string_int_empty", "Dictionary<string,int>", new KeyValuePair<string, int>[0], "no KeyValuePairs member");
    AddDict("dict_string_int", "Dictionary<string,int>", new[] {P("a", 1), P("b", 2), P("c", -3)}, "");
    var many = new List<KeyValuePair<string, int>>();
    for (int i = 0; i < 40; i++) many.Add(P("key" + i, i * i));
    AddDict("dict_string_int_40", "Dictionary<string,int>", many, "HashSize grown 3, 7, 17, 37, 89");
    AddDict("dict_string_string", "Dictionary<string,string>",
         new[] {P("name", "Ann"), P("same", "same"), P("nick", "Ann"), P("none", (string)null), P("empty", "")},
         "a value equal to its key, a value referenced again, a null value");
    AddDict("dict_string_float", "Dictionary<string,float>", new[] {P("x", 1.25f), P("y", -0.1f)}, "");
    AddDict("dict_string_bool", "Dictionary<string,bool>", new[] {P("on", true), P("off", false)}, "");
    AddDict("dict_string_long", "Dictionary<string,long>", new[] {P("big", long.MaxValue), P("neg", -5L)}, "");
    AddDict("dict_string_double", "Dictionary<string,double>", new[] {P("pi", Math.PI)}, "");
    AddDict("dict_int_string", "Dictionary<int,string>", new[] {P(1, "one"), P(2, "two"), P(3, "one")}, "");
    AddDict("dict_int_int", "Dictionary<int,int>", new[] {P(5, 50), P(-1, 10), P(0, 0), P(7, 70)}, "HashSize 7 after the fourth add");
    AddDict("dict_int_int_empty", "Dictionary<int,int>", new KeyValuePair<int, int>[0], "");
    AddDict("dict_int_bool", "Dictionary<int,bool>", new[] {P(1, true), P(2, false)}, "");
    AddDict("dict_long_double", "Dictionary<long,double>", new[] {P(1L << 40, 2.5)}, "");
    AddDict("dict_bool_string", "Dictionary<bool,string>", new[] {P(true, "yes"), P(false, "no")}, "");
    AddDict("dict_float_int", "Dictionary<float,int>", new[] {P(0.5f, 1)}, "");
    AddDict("dict_double_bool", "Dictionary<double,bool>", new[] {P(-1.0, true)}, "");

    // Forms .NET writes that our writer does not produce; the reader must accept them.
    var withCapacity = new List<int>(10) {1, 2, 3};
    Add("read_list_int_capacity", "List<int>", false, "[1,2,3]", withCapacity, "made with capacity 10");
    var stale = new List<int> {9, 8, 7, 6, 5};
    typeof(List<int>).GetField("_size", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(stale, 2);
    Add("read_list_int_stale", "List<int>", false, "[9,8]", stale, "stale values after the size, as newer runtimes leave them");
    var distinct = new List<string> {new string('a', 1), new string('a', 1), "b"};
    Add("read_list_string_distinct", "List<string>", false, "[\"a\",\"a\",\"b\"]", distinct, "equal texts as distinct string objects");
    var removed = new Dictionary<string, int> {{"a", 1}, {"b", 2}, {"c", 3}};
    removed.Remove("a");
    removed.Add("d", 4);
    Add("read_dict_after_remove", "Dictionary<string,int>", false, JsonPairs(removed), removed, "a removed slot reused");
    var sized = new Dictionary<int, int>(100) {{1, 2}};
    Add("read_dict_capacity", "Dictionary<int,int>", false, "[[1,2]]", sized, "made with capacity 100");

    // Growth tables, measured on the runtime's own collections.
    var caps = new List<string>();
    var lst = new List<int>();
    int lastCap = -1;
    for (int n = 0; n <= 5000; n++) {
      if (n > 0) lst.Add(n);
      if (lst.Capacity != lastCap) { caps.Add("[" + n + "," + lst.Capacity + "]"); lastCap = lst.Capacity; }
    }
    var sizes = new List<string>();
    var dct = new Dictionary<int, int>();
    int lastSize = -1;
    for (int n = 0; n <= 200000; n++) {
      if (n > 0) dct.Add(n, n);
      int b = Buckets(dct);
      if (b != lastSize) { sizes.Add("[" + n + "," + b + "]"); lastSize = b; }
    }

    Console.WriteLine("{");
    Console.WriteLine("  \"runtime\": " + Quote("Mono " + Type.GetType("Mono.Runtime").GetMethod("GetDisplayName", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, null)) + ",");
    Console.WriteLine("  \"corlib\": " + Quote(typeof(object).Assembly.FullName) + ",");
    Console.WriteLine("  \"listCapacityAfterAdds\": [" + string.Join(",", caps) + "],");
    Console.WriteLine("  \"dictionaryHashSizeAfterAdds\": [" + string.Join(",", sizes) + "],");
    Console.WriteLine("  \"vectors\": [");
    Console.WriteLine(string.Join(",\n", entries));
    Console.WriteLine("  ]");
    Console.WriteLine("}");
    return 0;
  }
}
